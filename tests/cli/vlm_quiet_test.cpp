// -q/--quiet: the same run, the same files, messages and exit status, and no row on standard
// output; --log still saves every row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;

const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";

struct QuietCase {
    const char* title;
    std::vector<std::string> args;
    int exit_code;
};

TEST(VlmQuiet, RunsAsWithoutItAndWritesNoRows) {
    const std::vector<QuietCase> cases{
        {"a whole tree", {"-R"}, 0},
        {"two folders by path", {"site/a.htm", "./other/"}, 0},
        {"a missing file: its message stays", {"nema.htm"}, 1},
        {"a read-only file cancels its folder", {"-R", "--read-only=cancel"}, 1},
        {"a check run", {"-n", "-R"}, 0},
        {"bad usage", {"-f", "nema"}, 2},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> file_bytes[2];
        VlmOutput results[2];
        for (int quiet = 0; quiet < 2; ++quiet) {
            TempTree tree;
            for (const char* page : {"site/a.htm", "site/b.htm", "other/c.htm", "d.htm"})
                tree.Write(page, kOld);
            tree.SetReadOnly("site/b.htm", true);
            std::vector<std::string> args = c.args;
            if (quiet == 1)  // both spellings, at the front and at the end
                args.insert(c.exit_code == 0 ? args.begin() : args.end(),
                            c.exit_code == 0 ? "-q" : "--quiet");
            results[quiet] = RunVlm(args, tree.root());
            for (const char* page : {"site/a.htm", "site/b.htm", "other/c.htm", "d.htm"})
                file_bytes[quiet].push_back(tree.Read(page));
        }
        EXPECT_EQ(results[0].exit_code, c.exit_code) << results[0].Describe();
        EXPECT_EQ(results[1].exit_code, c.exit_code) << results[1].Describe();
        EXPECT_EQ(results[1].out, "");
        if (c.exit_code != 2) {
            EXPECT_NE(results[0].out, "");
        }
        // The trees are alike but for their root, which the messages name.
        EXPECT_EQ(results[1].err.empty(), results[0].err.empty()) << results[0].err;
        EXPECT_EQ(file_bytes[1], file_bytes[0]);
    }
}

TEST(VlmQuiet, TheSavedLogHoldsEveryRowAndQuestionsStillComeOnTheTerminal) {
    TempTree tree;
    tree.Write("a.htm", kOld);
    tree.Write("b.htm", kOld);
    tree.SetReadOnly("b.htm", true);
    const VlmOutput loud =
        RunVlm({"-m", "*.htm", "--read-only=no", "--log", "glasno"}, tree.root());
    tree.Write("a.htm", kOld);

    VlmLaunch launch;
    launch.args = {"-q", "--log", "tiho"};
    launch.cwd = tree.root();
    launch.terminal = true;
    launch.answers = {"n"};
    const VlmOutput quiet = RunVlm(launch);

    EXPECT_EQ(quiet.exit_code, 0) << quiet.Describe();
    EXPECT_EQ(quiet.out, "");
    EXPECT_NE(quiet.terminal.find("b.htm"), std::string::npos) << quiet.terminal;
    EXPECT_EQ(tree.Read("tiho.txt"), tree.Read("glasno.txt"));
    EXPECT_NE(tree.Read("tiho.txt").find("b.htm - (Read-only)"), std::string::npos);
}

}  // namespace
}  // namespace velmora::cli_test
