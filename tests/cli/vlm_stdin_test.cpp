// "vlm [options] -": the standard input converted to standard output by the same passes as a
// file of a run (letters, the charset text, tags, the cut into pieces), and no rows.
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
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;

// Letters of Windows-1250 with a charset, CR LF lines and a tag; and text past the length of a
// piece, so that the run cuts it (a cut falls only at CR LF).
std::string Page() {
    return "<meta charset=windows-1250><b>\x8A\x9A\x8E\x9E \xC8\xE8\xC6\xE6\xD0\xF0</b>\r\n"
           "Vi\x9A"
           "e redova: \x8A"
           "kola, \x9E"
           "uto, \xE8"
           "a\x9A"
           "a.\r\n";
}
std::string LongPage() {
    std::string text;
    while (text.size() < 3 * 16000)
        text += Page();
    return text + "kraj bez kraja reda \x9E";
}

struct FilterCase {
    const char* title;
    std::vector<std::string> options;
    std::string text;
};

// What the run makes of the text as a file a.htm, by the same options.
std::string AsAFileRun(const FilterCase& c) {
    TempTree tree;
    tree.Write("a.htm", c.text);
    std::vector<std::string> args = c.options;
    args.push_back("a.htm");
    const VlmOutput run = RunVlm(args, tree.root());
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    return tree.Read("a.htm");
}

TEST(VlmStandardInput, GivesTheBytesARunWritesIntoAFileAndNoRows) {
    const std::vector<FilterCase> cases{
        {"the default job", {}, Page()},
        {"letters, charset and tags removed", {"--strip-tags"}, Page()},
        {"tags only", {"--strip-tags", "--no-letters"}, Page()},
        {"DOS 852 to Windows-1250 without the search",
         {"-f", "cp1250", "-t", "cp852", "--no-search"},
         Page()},
        {"a text of several pieces", {"-f", "cp1250", "-t", "latin2"}, LongPage()},
        {"a text of several pieces to real UTF-8", {"-t", "pravi-utf8"}, LongPage()},
        {"a search and replace of its own", {"-s", "redova", "-r", "redaka", "-c"}, Page()},
        {"an empty input", {}, ""},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string expected = AsAFileRun(c);
        ASSERT_NE(expected, c.text);  // the job changes something, so the test can see it

        TempTree tree;
        tree.Write("ulaz", c.text);
        VlmLaunch launch;
        launch.args = c.options;
        launch.args.push_back("-");
        launch.cwd = tree.root();
        launch.input_file = tree.Path("ulaz");
        const VlmOutput result = RunVlm(launch);

        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(tree.Read("ulaz"), c.text);  // the input itself is only read
    }
}

TEST(VlmStandardInput, TextTheTableCheckKeepsGoesOutAsItCameWithTheRowOnStandardError) {
    // Real UTF-8 already: a job into real UTF-8 would decode it a second time, so the run
    // leaves it as it was.
    const std::string utf8 =
        "\xC4\x8C\xC4\x8D\xC4\x87 \xC5\xA1\xC5\xBE, \xC4\x8D\xC4\x87 \xC5\xA1"
        "\xC5\xBE \xC4\x91 \xC4\x8D\xC4\x87\xC5\xA1 ri\xC4\x8D"
        "e\r\n";
    TempTree tree;
    tree.Write("ulaz", utf8);
    VlmLaunch launch;
    launch.args = {"-t", "pravi", "-"};
    launch.cwd = tree.root();
    launch.input_file = tree.Path("ulaz");
    const VlmOutput result = RunVlm(launch);
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.out, utf8);
    EXPECT_TRUE(result.err.starts_with("vlm: -: nije promijenjena, već je u pravom UTF-8: UTF-8"))
        << result.err;
}

TEST(VlmStandardInput, GoesOnlyWithTheOptionsOfTheConversion) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{"-", "a.htm"}, "vlm: '-' (standardni ulaz) ne ide uz imena datoteka"},
        {{"-", "-"}, "vlm: '-' (standardni ulaz) zadan je dvaput"},
        {{"-R", "-"}, "vlm: opcija --recursive ne ide uz '-' (standardni ulaz)"},
        {{"-", "-n"}, "vlm: opcija --dry-run ne ide uz '-' (standardni ulaz)"},
        {{"--log=x", "-"}, "vlm: opcija --log ne ide uz '-' (standardni ulaz)"},
        {{"--backup", "-"}, "vlm: opcija --backup ne ide uz '-' (standardni ulaz)"},
        {{"--detect", "-"}, "vlm: opcija --detect ne ide uz '-' (standardni ulaz)"},
    };
    for (const auto& [args, message] : refused) {
        SCOPED_TRACE(::testing::PrintToString(args));
        TempTree tree;
        tree.Write("a.htm", Page());
        tree.Write("ulaz", Page());
        VlmLaunch launch;
        launch.args = args;
        launch.cwd = tree.root();
        launch.input_file = tree.Path("ulaz");
        const VlmOutput result = RunVlm(launch);
        EXPECT_EQ(result.exit_code, 2) << result.Describe();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message + " (upute: vlm --help)\n");
        EXPECT_EQ(tree.Read("a.htm"), Page());
    }
}

TEST(VlmStandardInput, AfterTheEndOfOptionsADashIsTheFileOfThatName) {
    TempTree tree;
    tree.Write("-", Page());
    tree.Write("ulaz", "ne čita se");
    VlmLaunch launch;
    launch.args = {"--", "-"};
    launch.cwd = tree.root();
    launch.input_file = tree.Path("ulaz");
    const VlmOutput result = RunVlm(launch);
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_NE(result.out.find(tree.Path("-") + " - "), std::string::npos) << result.out;
    EXPECT_NE(tree.Read("-"), Page());
}

// Without a NAME or -C a run takes the files of the current folder. A standard input that is a
// file or a pipe, which the other tools of the command line filter when no file is named, makes
// vlm refuse that instead, before anything is touched; a terminal, /dev/null or a closed input,
// a NAME or -C leave the run as it was.
enum class Input { kClosed, kDevNull, kFile, kPipe };

struct RedirectCase {
    const char* label;
    std::vector<std::string> args;
    Input input;
    const char* refusal;  // the message after "vlm: ..." for a refused run; nullptr: it runs
};

constexpr const char* kRunRefusal =
    "za pretvorbu standardnog ulaza zadajte ime - (vlm - < stara.txt > nova.txt), za datoteke "
    "trenutne mape -C .";
constexpr const char* kDetectRefusal =
    "--detect ne čita standardni ulaz; za datoteke trenutne mape zadajte -C .";

class VlmRedirectedInput : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(VlmRedirectedInput, WithoutANameOrAFolderIsRefusedBeforeAnythingIsTouched) {
    const RedirectCase& c = GetParam();
    TempTree tree;
    tree.Write("a.htm", Page());
    tree.Write("ulaz", Page());
    VlmLaunch launch;
    launch.args = c.args;
    launch.cwd = tree.root();
    switch (c.input) {
        case Input::kClosed:
            break;
        case Input::kDevNull:
            launch.null_input = true;
            break;
        case Input::kFile:
            launch.input_file = tree.Path("ulaz");
            break;
        case Input::kPipe:
            launch.input_pipe = Page();
            break;
    }
    const VlmOutput result = RunVlm(launch);
    if (c.refusal != nullptr) {
        EXPECT_EQ(result.exit_code, 2) << result.Describe();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("vlm: standardni ulaz je datoteka ili cijev, a nije "
                                          "zadano nijedno ime ni -C: ") +
                                  c.refusal + " (upute: vlm --help)\n");
        EXPECT_EQ(tree.Read("a.htm"), Page());
    } else {
        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        const bool only_reads =
            !c.args.empty() && (c.args.front() == "--detect" || c.args.front() == "--list-tables");
        if (!only_reads) {
            EXPECT_NE(tree.Read("a.htm"), Page()) << "the page was not converted";
        }
    }
    EXPECT_EQ(tree.Read("ulaz"), Page());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, VlmRedirectedInput,
    ::testing::Values(
        RedirectCase{"a file, a run", {}, Input::kFile, kRunRefusal},
        RedirectCase{"a pipe, a run", {}, Input::kPipe, kRunRefusal},
        RedirectCase{"a pipe, a check run of all subfolders",
                     {"-n", "-R", "-m", "*.htm;*.txt"},
                     Input::kPipe,
                     kRunRefusal},
        RedirectCase{"a pipe, detect", {"--detect"}, Input::kPipe, kDetectRefusal},
        RedirectCase{"a pipe, the folder named", {"-C", "."}, Input::kPipe, nullptr},
        RedirectCase{"a pipe, a file named", {"a.htm"}, Input::kPipe, nullptr},
        RedirectCase{
            "a pipe, detect in the folder named", {"--detect", "-C", "."}, Input::kPipe, nullptr},
        RedirectCase{"a pipe, listing the tables", {"--list-tables"}, Input::kPipe, nullptr},
        RedirectCase{"dev null, a run", {"-R"}, Input::kDevNull, nullptr},
        RedirectCase{"closed, a run", {"-R"}, Input::kClosed, nullptr}),
    velmora::testing::ByLabel{});

}  // namespace
}  // namespace velmora::cli_test
