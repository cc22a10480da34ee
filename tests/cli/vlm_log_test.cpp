// --log: the saved log list, as the log window's save writes it with all rows and sizes.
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

std::string CrLfJoined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

TEST(VlmLog, ALogLongerThanTheListSaysWhatTheFileLacks) {
    // The list keeps the newest 32767 rows: the header's 5, the file rows and the totals' 4 of
    // this run are 12 more.
    // Read-only pages left as they are give their rows without a rewrite each.
    constexpr int kFiles = 32770;
    TempTree tree;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "site/p" + std::to_string(i) + ".htm";
        tree.Write(name, "x\r\n");
        tree.SetReadOnly(name, true);
    }

    const VlmOutput result =
        RunVlm({"-C", "site", "--read-only=no", "--log", "run-log"}, tree.root());

    EXPECT_EQ(result.exit_code, 1) << result.Describe();
    EXPECT_EQ(result.err,
              "vlm: log u 'run-log.txt' nije potpun: lista drži zadnjih 32767 redova, a 12 "
              "najstarijih redova nije spremljeno\n");
    const std::vector<std::string> rows = result.Rows();
    ASSERT_EQ(rows.size(), 32779u);
    EXPECT_EQ(tree.Read("run-log.txt"),
              CrLfJoined(std::vector<std::string>(rows.begin() + 12, rows.end())));
}

TEST(VlmLog, SavesEveryRowInWindows1250WithCrLfAndTxtAppended) {
    TempTree tree;
    tree.Write("site/a.htm", "Sunce i \x8Auma\r\n");

    // The log name is relative to the current folder, not to the start folder.
    const VlmOutput result = RunVlm(
        {"-C", "site", "--no-letters", "-s", "\xC5\xA0uma", "-r", "Gora", "--log", "run-log"},
        tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(tree.Read("site/a.htm"), "Sunce i Gora\r\n");
    const std::vector<std::string> rows =
        RunRows({"Pronadji: \xC5\xA0uma", "Zamijeni: Gora"},
                {tree.Path("site/a.htm") + " - 14 Byte"}, "UKUPNO: 1 datoteka =   14 Byte");
    EXPECT_EQ(result.Rows(), rows);
    ASSERT_TRUE(tree.Exists("run-log.txt"));
    EXPECT_FALSE(tree.Exists("run-log"));
    EXPECT_FALSE(tree.Exists("site/run-log.txt"));
    std::vector<std::string> cp1250_rows = rows;
    cp1250_rows[1] = "Pronadji: \x8Auma";
    EXPECT_EQ(tree.Read("run-log.txt"), CrLfJoined(cp1250_rows));
}

TEST(VlmLog, TheSavedListBeginsWithTheStartUpRowThatOutputLeavesOut) {
    TempTree tree;
    tree.Write("vlm.cfg", "");  // an empty table file: read, no custom names
    tree.Write("a.htm", "\x8A\r\n");

    const VlmOutput result = RunVlm({"--log", "out.log"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("Velmora"), std::string::npos);
    const std::string saved = tree.Read("out.log");
    const std::string prefix = "Velmora    ";
    ASSERT_EQ(saved.rfind(prefix, 0), 0u) << saved;
    const std::size_t first_end = saved.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_GT(first_end, prefix.size());  // a date and time follow
    EXPECT_EQ(saved.substr(first_end + 2), CrLfJoined(result.Rows()));
}

TEST(VlmLog, ALogThatCannotBeSavedIsReportedAfterTheRun) {
    TempTree tree;
    tree.Write("a.htm", "\x8A\r\n");

    const VlmOutput result = RunVlm({"--log", tree.Path("no-such-folder/x.txt")}, tree.root());

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("no-such-folder/x.txt"), std::string::npos) << result.err;
    EXPECT_EQ(tree.Read("a.htm"), "\xA9\r\n");  // the run's work is done
    EXPECT_EQ(result.Rows().size(), 10u);
}

}  // namespace
}  // namespace velmora::cli_test
