// The platform error: every errno value the file system gives maps to the number the walk and
// the start-up branch on, and its description names the path as ShownPath shows it.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "base/platform_error.h"

namespace velmora {
namespace {

// Turns errno values into errors and compares the number, the path and the exact text that come
// back. One test walks a table of pairs, one gives paths with unusual bytes, and the parameterised
// suite runs once for each row of its table. The tests share no state, so their order is free.
TEST(PlatformErrorTest, ErrnoValuesMapToTheirNumbers) {
    struct Case {
        int err;
        int number;
    };
    // The mapping is many to one: ENOTDIR counts as not found just as ENOENT does, and EFBIG
    // counts as a full disk.
    for (const Case& c :
         {Case{ENOENT, kErrFileNotFound}, Case{ENOTDIR, kErrFileNotFound},
          Case{EACCES, kErrPathFileAccess}, Case{EPERM, kErrPathFileAccess},
          Case{EROFS, kErrPathFileAccess}, Case{EISDIR, kErrPathFileAccess},
          Case{ETXTBSY, kErrPathFileAccess}, Case{EEXIST, kErrPathFileAccess},
          Case{ENOSPC, kErrDiskFull}, Case{EDQUOT, kErrDiskFull}, Case{EFBIG, kErrDiskFull},
          Case{EIO, kErrDeviceIo}, Case{ENAMETOOLONG, kErrBadFileName},
          Case{EILSEQ, kErrBadFileName}, Case{EMFILE, kErrOther}, Case{ENOMEM, kErrOther}}) {
        EXPECT_EQ(ErrorNumberFromErrno(c.err), c.number) << "errno " << c.err;
        const PlatformError error = ErrorFromErrno(c.err, "/web/a.htm");
        // The number is checked again through the built error, so the two functions cannot drift
        // apart.
        EXPECT_EQ(error.number(), c.number) << "errno " << c.err;
        EXPECT_NE(error.description().find("/web/a.htm"), std::string::npos) << error.description();
    }
}

TEST(PlatformErrorTest, TheDescriptionShowsThePathAsRowsShowIt) {
    // The newline becomes the four characters \x0A, and FF, which no UTF-8 text contains, becomes
    // \xFF.
    EXPECT_EQ(ErrorFromErrno(ENOENT, "/web/a\nb\xFF.htm").description(),
              "Datoteka ili direktorij ne postoji: /web/a\\x0Ab\\xFF.htm");
    // Valid UTF-8 letters and a lone backslash pass unchanged. The literals are split because a
    // hex escape would take the "a" after it as another digit.
    EXPECT_EQ(ErrorFromErrno(EACCES,
                             "/web/\xC4\x8D"
                             "a\xC5\xA1"
                             "a\\.htm")
                  .description(),
              "Pristup nije dozvoljen: /web/\xC4\x8D"
              "a\xC5\xA1"
              "a\\.htm");
}

// The descriptions are Croatian with their letters.
struct DescriptionCase {
    const char* name;
    int err;
    const char* description;
};

class PlatformErrorText : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(PlatformErrorText, IsCroatianWithItsLetters) {
    // With an empty path the message stands alone, without the ": " that otherwise joins the two.
    EXPECT_EQ(ErrorFromErrno(GetParam().err, "").description(), GetParam().description);
}

// EXDEV shows the fallback for a value without its own text: the errno number, 18 on Linux, goes
// into the message.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, PlatformErrorText,
    ::testing::Values(DescriptionCase{"EROFS", EROFS, "Medij je samo za čitanje"},
                      DescriptionCase{"EEXIST", EEXIST, "Datoteka već postoji"},
                      DescriptionCase{"EDQUOT", EDQUOT, "Prekoračena je kvota diska"},
                      DescriptionCase{"EIO", EIO, "Greška ulaza ili izlaza na uređaju"},
                      DescriptionCase{"EMFILE", EMFILE, "Previše otvorenih datoteka"},
                      DescriptionCase{"ENFILE", ENFILE, "Previše otvorenih datoteka"},
                      DescriptionCase{"ELOOP", ELOOP, "Previše simboličkih veza u putanji"},
                      DescriptionCase{"EXDEV", EXDEV, "Greška sustava (broj 18)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
