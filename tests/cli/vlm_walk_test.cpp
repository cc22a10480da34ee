// The folder walk through vlm: the order of the folders and the three file-set modes.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/case_name.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::DeepTree;
using velmora::testing::IsTemporaryName;
using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// Four bytes that the default job turns into four others; "\r\n" keeps the length.
const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";
// The same four letters in ISO 8859-2, one byte for one byte. Both texts are 6 bytes long, and the
// sizes in the expected rows of this file rest on that.
const std::string kNew = "\xA9\xB9\xAE\xBE\r\n";

// The size is fixed at 6, so this fits files that hold kOld before the run and kNew after it.
// Another text needs a row of its own.
std::string Row(const TempTree& tree, const std::string& relative) {
    return tree.Path(relative) + " - 6 Byte";
}

// Rows of a run whose files all hold kOld: the header of the default job, then these files.
std::vector<std::string> DefaultRun(const TempTree& tree, const std::vector<std::string>& files,
                                    const std::string& totals) {
    // The order of the given names is the order expected in the output, so a caller states the
    // walk's order through this list. The totals row comes ready made, because it can count names
    // that have no row.
    std::vector<std::string> rows;
    for (const std::string& file : files)
        rows.push_back(Row(tree, file));
    return RunRows(kDefaultHeader, rows, totals);
}

// A folder A (the root) whose list shows the subfolders B and C, B holding D; a hidden folder
// and a link to a folder, which the walk never enters.
class VlmWalk : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so the files that a test adds or converts do not reach
    // the next one.
    void SetUp() override {
        for (const char* file : {"a.htm", "B/b.htm", "B/D/d.htm", "C/c.htm", ".hidden/h.htm"})
            tree_.Write(file, kOld);
        // L leads to B. If the walk followed it, b.htm and d.htm would turn up again under L and
        // break the exact row comparisons.
        std::filesystem::create_directory_symlink(tree_.Path("B"), tree_.Path("L"));
    }
    TempTree tree_;
};

TEST_F(VlmWalk, RecursiveRunTakesSubfoldersLastToFirstBeforeTheFolderItself) {
    const VlmOutput result = RunVlm({"-R"}, tree_.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    // C comes before B, and B/D before B, because the subfolders are taken from the last to the
    // first and a folder's own files come after them. Four files of 6 bytes give 24.
    EXPECT_EQ(result.Rows(), DefaultRun(tree_, {"C/c.htm", "B/D/d.htm", "B/b.htm", "a.htm"},
                                        "UKUPNO: 4 datoteke =   24 Byte"));
    for (const char* file : {"a.htm", "B/b.htm", "B/D/d.htm", "C/c.htm"})
        EXPECT_EQ(tree_.Read(file), kNew) << file;
    // The same bytes as in the other files, so a visit to the hidden folder would have changed
    // them.
    EXPECT_EQ(tree_.Read(".hidden/h.htm"), kOld);
}

TEST_F(VlmWalk, WithoutRecursionOnlyTheStartFolderIsProcessed) {
    // The run starts in "/", so the path given with --dir is the one thing that leads it to the
    // tree.
    const VlmOutput result = RunVlm({"--dir", tree_.root()}, "/");

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.Rows(), DefaultRun(tree_, {"a.htm"}, "UKUPNO: 1 datoteka =   6 Byte"));
    EXPECT_EQ(tree_.Read("a.htm"), kNew);
    // C/c.htm holds convertible text and would be changed if the walk went down without -R.
    EXPECT_EQ(tree_.Read("C/c.htm"), kOld);
}

TEST_F(VlmWalk, OneFileModeTakesThatNameInEveryFolderAndReportsWhereItIsMissing) {
    tree_.Write("x.htm", kOld);
    tree_.Write("C/x.htm", kOld);
    tree_.Write("B/D/x.htm", kOld);
    tree_.Write("B/y.htm", kOld);  // B has no x.htm

    const VlmOutput result = RunVlm({"-R", "x.htm"}, tree_.root());

    // A name missing in one folder does not stop the walk, but the run as a whole ends with 1.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "vlm: B/x.htm: Datoteka " + tree_.Path("B/x.htm") + " ne postoji\n");
    // The total counts the names tried and the bytes written: C, B/D, B and the start folder make
    // four, while the three files found make 3 x 6 = 18 bytes. The missing one has no row.
    EXPECT_EQ(result.Rows(), DefaultRun(tree_, {"C/x.htm", "B/D/x.htm", "x.htm"},
                                        "UKUPNO: 4 datoteke =   18 Byte"));
    for (const char* file : {"x.htm", "C/x.htm", "B/D/x.htm"})
        EXPECT_EQ(tree_.Read(file), kNew) << file;
    for (const char* file : {"a.htm", "B/y.htm", "C/c.htm"})
        EXPECT_EQ(tree_.Read(file), kOld) << file;
}

TEST_F(VlmWalk, OneFileModeWithoutRecursionStaysInTheStartFolder) {
    // The same name one folder down, to show that a name given without -R is not looked up in
    // subfolders.
    tree_.Write("C/a.htm", kOld);

    const VlmOutput result = RunVlm({"a.htm"}, tree_.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.Rows(), DefaultRun(tree_, {"a.htm"}, "UKUPNO: 1 datoteka =   6 Byte"));
    EXPECT_EQ(tree_.Read("C/a.htm"), kOld);
}

TEST_F(VlmWalk, SeveralFilesInTheOrderGivenAndAMissingNameEndsOnlyItsFolder) {
    tree_.Write("z.htm", kOld);
    tree_.Write("C/z.htm", kOld);
    tree_.Write("B/z.htm", kOld);
    tree_.Write("B/D/z.htm", kOld);
    tree_.Write("B/D/a.htm", kOld);
    // B lacks a.htm, its second name: B's z.htm is done, then the level ends. C lacks a.htm too
    // but has z.htm; D and the start folder have both.
    const VlmOutput result = RunVlm({"-R", "--here-only", "no", "z.htm", "a.htm"}, tree_.root());

    EXPECT_EQ(result.exit_code, 1);
    // The messages follow the walk's order, C before B, and end in a line break each. The exact
    // comparison also shows that D and the start folder report nothing.
    EXPECT_EQ(result.err, "vlm: C/a.htm: Datoteka " + tree_.Path("C/a.htm") + " ne postoji\n" +
                              "vlm: B/a.htm: Datoteka " + tree_.Path("B/a.htm") + " ne postoji\n");
    // Within a folder the names keep the order of the command line, z.htm before a.htm, which is
    // not the alphabetical one. Six files of 6 bytes make 36, and the two missing names bring the
    // count to 8.
    EXPECT_EQ(result.Rows(),
              DefaultRun(tree_, {"C/z.htm", "B/D/z.htm", "B/D/a.htm", "B/z.htm", "z.htm", "a.htm"},
                         "UKUPNO: 8 datoteka =   36 Byte"));
    for (const char* file : {"z.htm", "a.htm", "C/z.htm", "B/z.htm", "B/D/z.htm", "B/D/a.htm"})
        EXPECT_EQ(tree_.Read(file), kNew) << file;
    EXPECT_EQ(tree_.Read("B/b.htm"), kOld);
}

TEST_F(VlmWalk, SeveralFilesNameNotFoundFirstSkipsTheRestOfThatFolder) {
    tree_.Write("C/z.htm", kOld);
    // C lacks a.htm, its first name: z.htm of C is not touched.
    const VlmOutput result = RunVlm({"-R", "--here-only=no", "--", "a.htm", "z.htm"}, tree_.root());

    EXPECT_EQ(result.exit_code, 1);
    // Searched for and not compared whole, because C is not the only folder with a gap: B and D
    // have no a.htm either, and the start folder has no z.htm.
    EXPECT_NE(result.err.find("Datoteka " + tree_.Path("C/a.htm") + " ne postoji\n"),
              std::string::npos);
    EXPECT_EQ(tree_.Read("C/z.htm"), kOld);
    // The start folder's first name exists, so it is converted before the missing z.htm is met.
    EXPECT_EQ(tree_.Read("a.htm"), kNew);
}

// An answer to whether the selected names are meant for the start folder alone, and what should
// then be converted. Cancelling is the case in which neither folder is done.
struct HereOnlyCase {
    const char* answer;  // nullptr: the default without a terminal
    int exit_code;
    bool start_folder_done;
    bool subfolder_done;
};

// Takes the tree from VlmWalk and adds just the parameter interface. TestWithParam would bring in
// a second ::testing::Test base beside the one VlmWalk already has.
class VlmHereOnly : public VlmWalk, public ::testing::WithParamInterface<HereOnlyCase> {};

TEST_P(VlmHereOnly, TheAnswerDecidesWhichFoldersTheSelectedNamesAreTakenIn) {
    const HereOnlyCase& c = GetParam();
    tree_.Write("b.htm", kOld);
    tree_.Write("C/a.htm", kOld);
    tree_.Write("C/b.htm", kOld);
    std::vector<std::string> args{"-R", "a.htm", "b.htm"};
    // Put in front so that the option and its answer stand before -R and the file names. With
    // nullptr the option is left out altogether, which is how the default gets tested.
    if (c.answer != nullptr)
        args.insert(args.begin(), {"--here-only", c.answer});

    const VlmOutput result = RunVlm(args, tree_.root());

    // The answer "NO" converts both folders and still gives 1, because B and D are then visited
    // too and have no a.htm.
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(tree_.Read("a.htm"), c.start_folder_done ? kNew : kOld);
    EXPECT_EQ(tree_.Read("b.htm"), c.start_folder_done ? kNew : kOld);
    EXPECT_EQ(tree_.Read("C/a.htm"), c.subfolder_done ? kNew : kOld);
    EXPECT_EQ(tree_.Read("C/b.htm"), c.subfolder_done ? kNew : kOld);
    if (!c.start_folder_done) {
        // Cancel: the header stays without totals.
        const std::vector<std::string> header{"", kDefaultHeader[0], kDefaultHeader[1],
                                              kDefaultHeader[2], kRule};
        // Equality also shows that no file row was printed before the run was cancelled.
        EXPECT_EQ(result.Rows(), header);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VlmHereOnly,
    ::testing::Values(HereOnlyCase{nullptr, 0, true, false}, HereOnlyCase{"yes", 0, true, false},
                      HereOnlyCase{"NO", 1, true, true}, HereOnlyCase{"cancel", 1, false, false}),
    [](const auto& info) {
        // The null answer has to be replaced before the string is built, since a std::string
        // cannot be made from a null pointer.
        return std::string(info.param.answer == nullptr ? "default" : info.param.answer);
    });

TEST(VlmNames, ANameBeginningWithADashFollowsTheEndOfOptions) {
    TempTree tree;
    tree.Write("-x.htm", kOld);
    tree.Write("a.htm", kOld);

    // Without the "--" the name would be read as the option -x, which vlm refuses as unknown.
    const VlmOutput result = RunVlm({"--", "-x.htm"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.Rows(), DefaultRun(tree, {"-x.htm"}, "UKUPNO: 1 datoteka =   6 Byte"));
    EXPECT_EQ(tree.Read("-x.htm"), kNew);
    // Naming one file replaces the usual selection, so the other page in the same folder is left
    // alone.
    EXPECT_EQ(tree.Read("a.htm"), kOld);
}

TEST(VlmMask, APatternListMatchesWithoutRegardToLetterCase) {
    TempTree tree;
    for (const char* file : {"a.HTM", "b.html", "c.txt", "d.htm.bak"})
        tree.Write(file, kOld);

    // Capitals stand once in the file name (a.HTM) and once in the pattern (*.TXT), so case has to
    // be ignored on both sides. A pattern must also cover the whole name: *.htm takes neither
    // b.html nor d.htm.bak.
    const VlmOutput result = RunVlm({"--mask", "*.htm;*.TXT"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.Rows(),
              DefaultRun(tree, {"a.HTM", "c.txt"}, "UKUPNO: 2 datoteke =   12 Byte"));
    EXPECT_EQ(tree.Read("b.html"), kOld);
    EXPECT_EQ(tree.Read("d.htm.bak"), kOld);
}

// 30 levels of folders named with 200 bytes each: the deepest paths are over 6000 bytes long,
// more than any one call of the system takes (PATH_MAX).
constexpr int kDeepLevels = 30;
// With its separator each level adds 201 bytes, so 30 levels give 6030, well above the 4096 of
// PATH_MAX on Linux. A single name of 200 bytes stays below the usual limit of 255.
constexpr std::size_t kDeepNameLength = 200;

// The parameter is a list of extra arguments for the run. An empty list is the plain run.
class VlmDeepTree : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VlmDeepTree, EveryFileOfATreeDeeperThanTheLongestPathIsConvertedWithItsRow) {
    TempTree tree;
    DeepTree deep(tree.root(), kDeepLevels, kDeepNameLength);
    // Guards the point of the test: if the constants were lowered or PATH_MAX were larger, the
    // tree would no longer be too deep for one call, and the rest would pass without proving
    // anything.
    ASSERT_GT(deep.Path(kDeepLevels - 1).size(), std::size_t{PATH_MAX});
    for (int level = 0; level < deep.levels(); ++level) {
        deep.Write(level, "a.htm", kOld);
        deep.Write(level, "b.htm", kOld);
    }
    std::vector<std::string> args{"-R"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());

    const VlmOutput result = RunVlm(args, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    // The deepest level first, up to the top one, as in a shallow tree.
    std::vector<std::string> files;
    // Level 0 is the top folder, so counting down gives the order of the walk, in which a folder
    // follows its subfolder. The counter has to be signed for the loop to end after level 0.
    for (int level = deep.levels() - 1; level >= 0; --level) {
        files.push_back(deep.Path(level) + "/a.htm - 6 Byte");
        files.push_back(deep.Path(level) + "/b.htm - 6 Byte");
    }
    // Two files on each of 30 levels make 60, and 60 x 6 bytes make 360. These figures are written
    // out, so they must change along with kDeepLevels.
    EXPECT_EQ(result.Rows(), RunRows(kDefaultHeader, files, "UKUPNO: 60 datoteka =   360 Byte"));
    for (int level = 0; level < deep.levels(); ++level) {
        EXPECT_EQ(deep.Read(level, "a.htm"), kNew) << level;
        EXPECT_EQ(deep.Read(level, "b.htm"), kNew) << level;
        // Lists each folder as well, because a temporary file left behind would not show in the
        // rows or in the contents of the two pages.
        for (const std::string& entry : deep.Entries(level))
            EXPECT_FALSE(IsTemporaryName(entry)) << level << ": " << entry;
    }
}

// Alone, and with the files of each folder prepared ahead.
INSTANTIATE_TEST_SUITE_P(Runs, VlmDeepTree,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--ahead", "2"}),
                         [](const auto& info) {
                             std::string args;
                             for (const std::string& arg : info.param)
                                 args += arg + " ";
                             // The plain run has no arguments to build a name from, and GoogleTest
                             // does not accept an empty one, so it gets a fixed name.
                             return info.param.empty() ? std::string("OneAfterAnother")
                                                       : velmora::testing::CaseName(args);
                         });

}  // namespace
}  // namespace velmora::cli_test
