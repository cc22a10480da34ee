// Bad usage ends vlm before it touches anything; help and version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

const std::string kOld = "charset=windows-1250 \x8A\x9A\x8E\x9E\r\n";

struct UsageCase {
    const char* label;
    std::vector<std::string> args;
    const char* message_part;  // the error line names the fault
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.label;
}

class VlmUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(VlmUsage, ExitsTwoWithOneLineAndTouchesNothing) {
    const UsageCase& c = GetParam();
    TempTree tree;
    tree.Write("a.htm", kOld);
    tree.Write("S/b.htm", kOld);
    tree.SetReadOnly("S/b.htm", true);
    const std::size_t entries = tree.EntryCount();

    const VlmOutput result = RunVlm(c.args, tree.root());

    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;  // one line
    EXPECT_EQ(result.err.rfind("vlm: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << result.err;
    EXPECT_EQ(tree.Read("a.htm"), kOld);
    EXPECT_EQ(tree.Read("S/b.htm"), kOld);
    EXPECT_TRUE(tree.IsReadOnly("S/b.htm"));
    EXPECT_EQ(tree.EntryCount(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, VlmUsage,
    ::testing::Values(
        UsageCase{"unknown long option", {"-R", "--bogus"}, "--bogus"},
        UsageCase{"unknown short option", {"-x", "a.htm"}, "-x"},
        UsageCase{"option without its value", {"-R", "--from"}, "--from"},
        UsageCase{"flag given a value", {"--recursive=yes"}, "--recursive"},
        UsageCase{"unknown table", {"-R", "--read-only=yes", "-f", "cp1251"}, "cp1251"},
        UsageCase{"a new-side name as the old table", {"--from=CCDSZ"}, "CCDSZ"},
        UsageCase{"alias of the new side only, as the old table", {"-f", "ascii"}, "ascii"},
        UsageCase{"a custom name without vlm.cfg", {"-t", "Moj set 1"}, "vlm.cfg"},
        UsageCase{"missing start folder", {"-R", "-C", "nema-je"}, "nema-je"},
        UsageCase{"a file as start folder", {"-C", "a.htm"}, "a.htm"},
        UsageCase{"unclear answer", {"--read-only", "maybe"}, "maybe"},
        UsageCase{
            "search text with search switched off", {"--no-search", "-s", "x"}, "--no-search"},
        // A name with a folder is a path now; one whose folder is missing is still refused.
        UsageCase{"a name in a missing folder", {"N/b.htm"}, "N/b.htm"},
        UsageCase{"a file named twice, bare and by path", {"a.htm", "./a.htm"}, "./a.htm"},
        UsageCase{"a name given twice", {"a.htm", "S", "a.htm"}, "a.htm"},
        UsageCase{"the whole page beside a table that is not a code page",
                  {"-R", "--whole-page", "-t", "utf8"},
                  "--whole-page"}),
    velmora::testing::ByLabel{});

TEST(VlmHelp, ListsEveryOptionAndTheExamplesAndTouchesNothing) {
    TempTree tree;
    tree.Write("a.htm", kOld);
    for (const char* flag : {"-h", "--help"}) {
        const VlmOutput result = RunVlm({"-R", flag}, tree.root());
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        for (const char* option : {"-C, --dir",
                                   "-f, --from",
                                   "-t, --to",
                                   "--no-letters",
                                   "--whole-page",
                                   "-s, --search",
                                   "-r, --replace",
                                   "--no-search",
                                   "-c, --case-sensitive",
                                   "--strip-tags",
                                   "-R, --recursive",
                                   "-m, --mask",
                                   "--read-only",
                                   "--here-only",
                                   "--log",
                                   "--list-tables",
                                   "-h, --help",
                                   "-V, --version",
                                   "Upotreba: vlm",
                                   "vlm -f cp852 -t cp1250 -m '*.txt' --no-search",
                                   "--strip-tags --no-letters",
                                   "-f cp1250 -t iso-8859-2",
                                   "d (da), n (ne), o (odustani)"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << flag << ": " << option;
        }
    }
    EXPECT_EQ(tree.Read("a.htm"), kOld);
}

TEST(VlmVersion, PrintsTheProgramTheTitleAndTheVersion) {
    TempTree tree;
    tree.Write("a.htm", kOld);
    for (const char* flag : {"-V", "--version"}) {
        const VlmOutput result = RunVlm({flag}, tree.root());
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, "vlm (Orva. Velmora) 2.8.2\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(tree.Read("a.htm"), kOld);
}

}  // namespace
}  // namespace velmora::cli_test
