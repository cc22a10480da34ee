// Names in the rows and messages of vlm: a control byte or a byte outside valid UTF-8 in a name
// reads \xHH, on standard output, in the saved log and in the messages; an ordinary name reads
// as it is. The pages' bytes are converted alike whatever their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// Four bytes that the default job turns into four others; "\r\n" keeps the length.
const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";
const std::string kNew = "\xA9\xB9\xAE\xBE\r\n";

// Č ć đ š ž (UTF-8), and the same letters in Windows-1250, as the saved log holds them.
const std::string kLetters = "\xC4\x8C\xC4\x87\xC4\x91\xC5\xA1\xC5\xBE";
const std::string kLetters1250 = "\xC8\xE6\xF0\x9A\x9E";

std::string CrLfJoined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

TEST(VlmNamesInRows, PagesNamedWithANewlineAndByteFFAreConvertedAndTheirRowsShowTheBytesEscaped) {
    TempTree tree;
    tree.Write("site/a\nb.htm", kOld);
    tree.Write("site/c\xFF.htm", kOld);
    tree.Write("site/sub\x01/d\x7F.htm", kOld);
    tree.Write("site/plain.htm", kOld);

    const VlmOutput result = RunVlm({"-C", "site", "-R", "--log", "run-log.txt"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    const std::string site = tree.Path("site");
    const std::vector<std::string> rows =
        RunRows(kDefaultHeader,
                {site + "/sub\\x01/d\\x7F.htm - 6 Byte", site + "/a\\x0Ab.htm - 6 Byte",
                 site + "/c\\xFF.htm - 6 Byte", site + "/plain.htm - 6 Byte"},
                "UKUPNO: 4 datoteke =   24 Byte");
    EXPECT_EQ(result.Rows(), rows);
    // The saved log holds the same rows: the escapes are plain ASCII in Windows-1250 too.
    EXPECT_EQ(tree.Read("run-log.txt"), CrLfJoined(rows));
    // The names changed nothing of the conversion.
    for (const char* page :
         {"site/a\nb.htm", "site/c\xFF.htm", "site/sub\x01/d\x7F.htm", "site/plain.htm"}) {
        EXPECT_EQ(tree.Read(page), kNew) << page;
    }
}

TEST(VlmNamesInRows, MessagesAndTheReadOnlyRowShowTheirPathsEscapedToo) {
    TempTree tree;
    tree.Write("site/r\x1B.htm", kOld);
    tree.SetReadOnly("site/r\x1B.htm", true);
    const std::string site = tree.Path("site");

    const VlmOutput read_only = RunVlm({"-C", "site", "--read-only=no"}, tree.root());
    EXPECT_EQ(read_only.exit_code, 0) << read_only.Describe();
    EXPECT_EQ(read_only.Rows(), RunRows(kDefaultHeader, {site + "/r\\x1B.htm - (Read-only)"},
                                        "UKUPNO: 1 datoteka = 0 Byte"));
    EXPECT_EQ(tree.Read("site/r\x1B.htm"), kOld);

    // One name given that the folder lacks: its message names it.
    const VlmOutput missing = RunVlm({"-C", "site", "nema\n\xFE.htm"}, tree.root());
    EXPECT_EQ(missing.exit_code, 1) << missing.Describe();
    EXPECT_EQ(missing.err, "vlm: site/nema\\x0A\\xFE.htm: Datoteka " + site +
                               "/nema\\x0A\\xFE.htm ne postoji\n");
}

TEST(VlmNamesInRows, AnOrdinaryNameWithCroatianLettersAndABackslashReadsAsItAlwaysDid) {
    TempTree tree;
    const std::string folder = "site/\xC5\xA0kola";  // Škola
    const std::string page = folder + "/" + kLetters + "\\stranica.htm";
    tree.Write(page, kOld);

    const VlmOutput result = RunVlm({"-C", "site", "-R", "--log", "run-log"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    // The path's own bytes, as rows have always shown them.
    std::vector<std::string> rows =
        RunRows(kDefaultHeader, {tree.Path(page) + " - 6 Byte"}, "UKUPNO: 1 datoteka =   6 Byte");
    EXPECT_EQ(result.Rows(), rows);
    EXPECT_EQ(tree.Read(page), kNew);
    // The saved log has the letters in Windows-1250 and the backslash as it is.
    rows[5] = tree.Path("site/\x8Akola/") + kLetters1250 + "\\stranica.htm - 6 Byte";
    EXPECT_EQ(tree.Read("run-log.txt"), CrLfJoined(rows));

    // A message names such a path by its own bytes too.
    const std::string missing = kLetters + "\\nema.htm";
    const VlmOutput message = RunVlm({"-C", folder, missing}, tree.root());
    EXPECT_EQ(message.exit_code, 1) << message.Describe();
    EXPECT_EQ(message.err, "vlm: " + folder + "/" + missing + ": Datoteka " +
                               tree.Path(folder + "/" + missing) + " ne postoji\n");
}

}  // namespace
}  // namespace velmora::cli_test
