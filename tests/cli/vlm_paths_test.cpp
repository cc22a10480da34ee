// NAMEs with a folder in them: each folder's files are one run with that folder as -C, in the
// order the folders were named; a folder named is walked as -C would walk it; a file that two
// NAMEs would both take is refused before anything is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "expected_rows.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// Four letters the default job turns into four others; "\r\n" keeps the length.
const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";
const std::string kNew = "\xA9\xB9\xAE\xBE\r\n";

// site/a.htm, site/sub/a.htm, site/sub/b.htm, other/c.htm, top.htm, all in the old table.
void WriteSite(const TempTree& tree) {
    for (const char* page :
         {"site/a.htm", "site/sub/a.htm", "site/sub/b.htm", "other/c.htm", "top.htm"}) {
        tree.Write(page, kOld);
    }
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& runs) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& run : runs)
        rows.insert(rows.end(), run.begin(), run.end());
    return rows;
}

struct PathsCase {
    const char* title;
    std::vector<std::string> args;
    std::vector<std::vector<std::string>> runs;  // the files of each run, by relative path
    std::vector<std::string> changed;            // every other page keeps its bytes
};

TEST(VlmPaths, EachFolderIsARunOfItsOwnInTheOrderNamedAndOnlyTheNamedFilesChange) {
    const std::vector<PathsCase> cases{
        {"relative, dotted and absolute paths of three folders",
         {"other/c.htm", "./site/a.htm", "@site/sub/b.htm", "top.htm"},
         {{"other/c.htm"}, {"site/a.htm"}, {"site/sub/b.htm"}, {"top.htm"}},
         {"other/c.htm", "site/a.htm", "site/sub/b.htm", "top.htm"}},
        {"two files of one folder are one run, in the order given",
         {"site/sub/b.htm", "other/c.htm", "site/sub/a.htm"},
         {{"site/sub/b.htm", "site/sub/a.htm"}, {"other/c.htm"}},
         {"site/sub/b.htm", "site/sub/a.htm", "other/c.htm"}},
        {"-R does not widen a named file (find -exec vlm -R {} +)",
         {"-R", "./site/a.htm", "./other/c.htm"},
         {{"site/a.htm"}, {"other/c.htm"}},
         {"site/a.htm", "other/c.htm"}},
        {"a folder named is walked as -C would, its subfolders under -R",
         {"-R", "site/", "other/c.htm"},
         {{"site/sub/a.htm", "site/sub/b.htm", "site/a.htm"}, {"other/c.htm"}},
         {"site/sub/a.htm", "site/sub/b.htm", "site/a.htm", "other/c.htm"}},
        {"without -R a folder named gives its own files only",
         {"./site/sub", "."},
         {{"site/sub/a.htm", "site/sub/b.htm"}, {"top.htm"}},
         {"site/sub/a.htm", "site/sub/b.htm", "top.htm"}},
        {"paths are taken from the -C folder, as bare names are",
         {"-C", "site", "sub/b.htm", "a.htm", "../other/c.htm"},
         {{"site/sub/b.htm"}, {"site/a.htm"}, {"other/c.htm"}},
         {"site/sub/b.htm", "site/a.htm", "other/c.htm"}},
    };
    for (const PathsCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempTree tree;
        WriteSite(tree);
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg.starts_with('@') ? tree.Path(arg.substr(1)) : arg);

        const VlmOutput result = RunVlm(args, tree.root());

        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
        const auto files_and_bytes = [](std::size_t files) {
            return std::to_string(files) + (files == 1 ? " datoteka =   " : " datoteke =   ") +
                   std::to_string(6 * files) + " Byte";
        };
        std::vector<std::vector<std::string>> expected;
        std::size_t all_files = 0;
        for (const std::vector<std::string>& run : c.runs) {
            std::vector<std::string> files;
            for (const std::string& file : run)
                files.push_back(tree.Path(file) + " - 6 Byte");
            all_files += files.size();
            expected.push_back(
                RunRows(kDefaultHeader, files, "UKUPNO: " + files_and_bytes(files.size())));
        }
        // Several folders end with the totals of all.
        if (c.runs.size() > 1) {
            expected.push_back(
                GrandTotalRows(static_cast<int>(c.runs.size()), files_and_bytes(all_files)));
        }
        EXPECT_EQ(result.Rows(), Joined(expected));
        for (const char* page :
             {"site/a.htm", "site/sub/a.htm", "site/sub/b.htm", "other/c.htm", "top.htm"}) {
            const bool changed =
                std::find(c.changed.begin(), c.changed.end(), page) != c.changed.end();
            EXPECT_EQ(tree.Read(page), changed ? kNew : kOld) << page;
        }
    }
}

// The totals of all folders, as the rows of a run: in the saved log too, and, with -q, there
// alone; a run that a stop or a cancelled warning left without its totals adds nothing.
TEST(VlmPaths, TheTotalsOfAllFoldersAreRowsOfTheLogToo) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "rows on standard output");
        TempTree tree;
        WriteSite(tree);
        tree.Write("other/d.htm", "\x8A\r\n");
        std::vector<std::string> args{"--log",       "zapis",       "site/a.htm",
                                      "other/c.htm", "other/d.htm", "site/sub/"};
        if (quiet)
            args.insert(args.begin(), "-q");
        const VlmOutput result = RunVlm(args, tree.root());
        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        const std::vector<std::string> grand = GrandTotalRows(3, "5 datoteka =   27 Byte");
        if (quiet) {
            EXPECT_EQ(result.out, "");
        } else {
            const std::vector<std::string> rows = result.Rows();
            ASSERT_GE(rows.size(), grand.size());
            EXPECT_EQ(std::vector<std::string>(rows.end() - 4, rows.end()), grand);
        }
        std::string saved = tree.Read("zapis.txt");
        std::string expected_end;
        for (const std::string& row : grand)
            expected_end += row + "\r\n";
        EXPECT_TRUE(saved.ends_with(expected_end)) << saved;
    }
}

TEST(VlmPaths, ABareNameKeepsItsMeaningUnderR) {
    TempTree tree;
    WriteSite(tree);
    // As always: the name in the start folder and in each of its subfolders.
    const VlmOutput result = RunVlm({"-R", "--here-only=no", "-C", "site", "a.htm"}, tree.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.Rows(), RunRows(kDefaultHeader,
                                     {tree.Path("site/sub/a.htm") + " - 6 Byte",
                                      tree.Path("site/a.htm") + " - 6 Byte"},
                                     "UKUPNO: 2 datoteke =   12 Byte"));
    EXPECT_EQ(tree.Read("site/sub/b.htm"), kOld);
}

TEST(VlmPaths, AFileThatTwoNamesWouldTakeIsRefusedAndNothingIsTouched) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{"top.htm", "./top.htm"}, "vlm: datoteka './top.htm' navedena je dvaput"},
        {{"site/a.htm", "site/sub/../a.htm"},
         "vlm: datoteka 'site/sub/../a.htm' navedena je dvaput"},
        {{"site/", "site/a.htm"},
         "vlm: 'site/' i 'site/a.htm' obuhvaćaju iste datoteke; svaka se mijenja samo jednom"},
        {{"-R", "site/", "site/sub/b.htm"},
         "vlm: 'site/' i 'site/sub/b.htm' obuhvaćaju iste datoteke; svaka se mijenja samo "
         "jednom"},
        {{"-R", "top.htm", "site/a.htm"},
         "vlm: 'top.htm' i 'site/a.htm' obuhvaćaju iste datoteke; svaka se mijenja samo jednom"},
        {{"-R", "top.htm", "./x.htm"},
         "vlm: uz -R './x.htm' i 'top.htm' ne idu zajedno (samo ime vrijedi u svim podmapama, "
         "put samo za tu datoteku)"},
        {{"site/a.htm", "nema/a.htm"}, "vlm: mapa datoteke 'nema/a.htm' ne postoji"},
        {{"top.htm/"}, "vlm: 'top.htm/' nije ni datoteka ni mapa"},
        {{"--detect", "site/", "site/sub/"},
         "vlm: 'site/' i 'site/sub/' obuhvaćaju iste datoteke; svaka se mijenja samo jednom"},
    };
    for (const auto& [args, message] : refused) {
        SCOPED_TRACE(::testing::PrintToString(args));
        TempTree tree;
        WriteSite(tree);
        std::vector<std::string> all = args;
        if (all.front() == "--detect")
            all.insert(all.begin() + 1, "-R");
        const VlmOutput result = RunVlm(all, tree.root());
        EXPECT_EQ(result.exit_code, 2) << result.Describe();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message + " (upute: vlm --help)\n");
        for (const char* page : {"site/a.htm", "site/sub/a.htm", "site/sub/b.htm", "top.htm"})
            EXPECT_EQ(tree.Read(page), kOld) << page;
    }
}

TEST(VlmPaths, DetectTakesTheSameRunsFolderByFolder) {
    TempTree tree;
    WriteSite(tree);
    const VlmOutput result =
        RunVlm({"--detect", "other/c.htm", "./site/sub", "top.htm"}, tree.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    const std::vector<std::string> rows = result.Rows();
    ASSERT_EQ(rows.size(), 4u) << result.out;
    const std::vector<std::string> files{"other/c.htm", "site/sub/a.htm", "site/sub/b.htm",
                                         "top.htm"};
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(rows[i].starts_with(tree.Path(files[i]) + ": ")) << rows[i];
}

}  // namespace
}  // namespace velmora::cli_test
