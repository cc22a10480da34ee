#include "run/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "base/platform_error.h"
#include "support/case_name.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

using testing::TempTree;

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

// page_htm_in_Any_htm for "page.htm" and "*.htm": the signs of a mask spelled out, so that no two
// rows share a name; a byte outside ASCII as its hex digits.
std::string MaskRowName(const ::testing::TestParamInfo<MaskCase>& info) {
    std::string name;
    auto spell = [&name](const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (std::isalnum(byte) != 0 && byte < 0x80) {
                name += *c;
            } else if (*c == '.') {
                name += '_';
            } else if (*c == '*') {
                name += "Any";
            } else if (*c == '?') {
                name += "One";
            } else if (*c == ';') {
                name += "Or";
            } else if (*c == ' ') {
                name += "Sp";
            } else {
                static const char kHex[] = "0123456789ABCDEF";
                name += 'x';
                name += kHex[byte >> 4];
                name += kHex[byte & 15];
            }
        }
    };
    spell(info.param.name);
    name += "_in_";
    spell(info.param.mask);
    return name;
}

TEST_P(MaskTest, Matches) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, MaskTest,
    ::testing::Values(MaskCase{"page.htm", "*.htm", true}, MaskCase{"page.html", "*.htm", false},
                      MaskCase{"PAGE.HTM", "*.htm", true}, MaskCase{"page.htm", "*.HTM", true},
                      MaskCase{"a.txt", "*.htm;*.txt", true},
                      MaskCase{"a.txt", "*.htm; *.txt", true},
                      MaskCase{"a.css", "*.htm;*.txt", false}, MaskCase{"a.htm", ";;*.htm;", true},
                      MaskCase{"a.b", "?.b", true}, MaskCase{"ab.b", "?.b", false},
                      MaskCase{"abcab", "*ab", true}, MaskCase{"abcabx", "*ab", false},
                      MaskCase{"a.htm", "a*b*c*", false}, MaskCase{"axbyc", "a*b*c", true},
                      // "*.*" lists every file, also one without a dot; "x.*" takes "x" too.
                      MaskCase{"README", "*.*", true}, MaskCase{"x", "x.*", true},
                      MaskCase{"xy", "x.*", false}, MaskCase{"a.htm", "", false},
                      MaskCase{"a.htm", " ; ", false}, MaskCase{"a.htm", "a.htm", true},
                      // Letters of Windows-1250 (names in UTF-8) match their other case.
                      MaskCase{"\xC4\x8C"
                               "a\xC5\xA1"
                               "a.htm",
                               "\xC4\x8D"
                               "A\xC5\xA0"
                               "A.HTM",
                               true},
                      MaskCase{"\xC5\x81\xC3\xB3"
                               "d\xC5\xBA.txt",
                               "\xC5\x82\xC3\x93"
                               "D\xC5\xB9.TXT",
                               true},
                      MaskCase{"\xC4\x8C.htm", "c.htm", false},
                      // One character is one code point; invalid bytes stand as they are.
                      MaskCase{"\xC5\xBE.htm", "?.htm", true}, MaskCase{"\xE8.htm", "?.htm", true},
                      MaskCase{"\xE8.htm", "\xE8.htm", true},
                      MaskCase{"\xE8.htm", "\xC8.htm", false},
                      MaskCase{"\xE8.htm", "\xC4\x8D.htm", false}),
    MaskRowName);

TEST(NameLessTest, OrdersWithoutRegardToCaseThenByBytes) {
    std::vector<std::string> names = {"b.htm",
                                      "C.htm",
                                      "a.htm",
                                      "A.htm",
                                      "\xC5\xA0"
                                      "a.htm",
                                      "\xC5\xA1"
                                      "b.htm",
                                      "z.htm"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    const std::vector<std::string> expected = {"A.htm",
                                               "a.htm",
                                               "b.htm",
                                               "C.htm",
                                               "z.htm",
                                               "\xC5\xA0"
                                               "a.htm",
                                               "\xC5\xA1"
                                               "b.htm"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(NameLess("a", "a"));
}

class ListingTest : public ::testing::Test {
  protected:
    TempTree tree;
};

TEST_F(ListingTest, FilesAreOrdinaryVisibleMatchingAndInNameOrder) {
    tree.Write("b.htm", "b");
    tree.Write("A.htm", "A");
    tree.Write("a.htm", "a");
    tree.Write("c.HTM", "c");
    tree.Write("x.txt", "x");
    tree.Write(".hidden.htm", "h");
    tree.MakeFolder("folder.htm");
    ASSERT_EQ(::symlink("b.htm", tree.Path("link.htm").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", tree.Path("dangling.htm").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.Path("pipe.htm").c_str(), 0644), 0);

    const std::vector<std::string> expected = {"A.htm", "a.htm", "b.htm", "c.HTM"};
    EXPECT_EQ(ListFolderFiles(tree.root(), "*.htm"), expected);
    const std::vector<std::string> both = {"A.htm", "a.htm", "b.htm", "c.HTM", "x.txt"};
    EXPECT_EQ(ListFolderFiles(tree.root(), "*.htm;*.TXT"), both);
    EXPECT_EQ(ListFolderFiles(tree.root() + "/", "*.*"), both);
}

TEST_F(ListingTest, SubfoldersAreVisibleRealFoldersWithFullPaths) {
    tree.MakeFolder("beta");
    tree.MakeFolder("Alpha");
    tree.MakeFolder("gamma/inner");
    tree.MakeFolder(".git");
    tree.Write("file", "x");
    ASSERT_EQ(::symlink(tree.Path("beta").c_str(), tree.Path("link").c_str()), 0);
    ASSERT_EQ(::symlink("..", tree.Path("up").c_str()), 0);

    const std::vector<std::string> expected = {tree.Path("Alpha"), tree.Path("beta"),
                                               tree.Path("gamma")};
    EXPECT_EQ(ListFolderSubfolders(tree.root()), expected);
    EXPECT_EQ(ListFolderSubfolders(tree.root() + "/"), expected);
}

TEST_F(ListingTest, MissingFolderIsFileNotFound) {
    try {
        ListFolderFiles(tree.Path("missing"), "*.*");
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrFileNotFound);
    }
    try {
        ListFolderSubfolders(tree.Path("missing"));
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrFileNotFound);
    }
}

TEST_F(ListingTest, UnreadableFolderIsAnAccessError) {
    tree.MakeFolder("closed");
    ASSERT_EQ(::chmod(tree.Path("closed").c_str(), 0), 0);
    const testing::OrdinaryUser user({tree.root()});
    try {
        ListFolderFiles(tree.Path("closed"), "*.*");
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrPathFileAccess);
    }
}

}  // namespace
}  // namespace velmora
