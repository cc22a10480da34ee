// The read-only question and the several-files warning: answers given in advance, the defaults
// without a terminal, and answers typed on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "expected_rows.h"
#include "support/case_name.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;
using velmora::testing::VlmProcess;

const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";
const std::string kNew = "\xA9\xB9\xAE\xBE\r\n";

// What an answer leaves of S: r.htm, z.htm after it, and the rows between those of S/a.htm and
// m.htm.
struct Outcome {
    int exit_code;
    bool r_converted;  // else r.htm keeps its bytes and stays read-only
    bool z_converted;
    std::vector<std::pair<const char*, const char*>> rows;  // file, what its row shows after it
    const char* totals;
};

const Outcome kConverted{0,
                         true,
                         true,
                         {{"S/r.htm", " - 6 Byte"}, {"S/z.htm", " - 6 Byte"}},
                         "UKUPNO: 4 datoteke =   24 Byte"};
const Outcome kSkipped{0,
                       false,
                       true,
                       {{"S/r.htm", " - (Read-only)"}, {"S/z.htm", " - 6 Byte"}},
                       "UKUPNO: 4 datoteke =   18 Byte"};
const Outcome kLevelEnded{1, false, false, {}, "UKUPNO: 3 datoteke =   12 Byte"};

struct ReadOnlyCase {
    const char* label;
    std::vector<std::string> args;     // besides -R
    bool terminal;                     // ask on a pseudo-terminal
    std::vector<std::string> answers;  // typed there
    const Outcome* outcome;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.label;
}

// The start folder holds m.htm and the subfolder S with a.htm, r.htm (read-only) and z.htm, in
// that order; S is walked first.
class VlmReadOnly : public ::testing::TestWithParam<ReadOnlyCase> {
  protected:
    void SetUp() override {
        for (const char* file : {"m.htm", "S/a.htm", "S/r.htm", "S/z.htm"})
            tree_.Write(file, kOld);
        tree_.SetReadOnly("S/r.htm", true);
    }
    TempTree tree_;
};

TEST_P(VlmReadOnly, TheAnswerDecidesTheFileAndItsFolder) {
    const ReadOnlyCase& c = GetParam();
    std::vector<std::string> args{"-R"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    VlmProcess process(VlmLaunch{args, tree_.root(), c.terminal, c.answers, 0});
    const VlmOutput result = process.Finish();

    const std::string r_path = tree_.Path("S/r.htm");
    if (!c.answers.empty()) {
        const std::string question = "Datoteka \n\n" + r_path +
                                     " je zasticena (read-only)!\n\nZelite li  SKINUTI ZASTITU  "
                                     "s datoteke?\n";
        EXPECT_NE(result.terminal.find(question), std::string::npos) << result.terminal;
    } else {
        EXPECT_EQ(result.terminal.find("SKINUTI"), std::string::npos) << result.terminal;
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree_.Read("S/a.htm"), kNew);
    EXPECT_EQ(tree_.Read("m.htm"), kNew);  // the parent goes on whatever S did

    const Outcome& expected = *c.outcome;
    EXPECT_EQ(result.exit_code, expected.exit_code);
    EXPECT_EQ(tree_.Read("S/r.htm"), expected.r_converted ? kNew : kOld);
    EXPECT_EQ(tree_.IsReadOnly("S/r.htm"), !expected.r_converted);
    EXPECT_EQ(tree_.Read("S/z.htm"), expected.z_converted ? kNew : kOld);
    std::vector<std::string> files{tree_.Path("S/a.htm") + " - 6 Byte"};
    for (const auto& [file, tail] : expected.rows)
        files.push_back(tree_.Path(file) + tail);
    files.push_back(tree_.Path("m.htm") + " - 6 Byte");
    EXPECT_EQ(result.Rows(), RunRows(kDefaultHeader, files, expected.totals));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VlmReadOnly,
    ::testing::Values(
        ReadOnlyCase{"--read-only yes", {"--read-only", "yes"}, false, {}, &kConverted},
        ReadOnlyCase{"--read-only no", {"--read-only=no"}, false, {}, &kSkipped},
        ReadOnlyCase{"--read-only cancel", {"--read-only", "cancel"}, false, {}, &kLevelEnded},
        ReadOnlyCase{"no terminal: no", {}, false, {}, &kSkipped},
        ReadOnlyCase{"terminal: d", {}, true, {"d"}, &kConverted},
        ReadOnlyCase{"terminal: n", {}, true, {"n"}, &kSkipped},
        ReadOnlyCase{"terminal: o", {}, true, {"o"}, &kLevelEnded},
        ReadOnlyCase{"terminal: unclear, asked again", {}, true, {"mozda", " Y "}, &kConverted},
        ReadOnlyCase{"terminal: c", {}, true, {"c"}, &kLevelEnded},
        ReadOnlyCase{
            "an answer given in advance is not asked", {"--read-only", "no"}, true, {}, &kSkipped}),
    velmora::testing::ByLabel{});

TEST(VlmTerminal, TheSeveralFilesWarningIsAskedThereWithItsText) {
    TempTree tree;
    for (const char* file : {"a.htm", "b.htm", "S/a.htm", "S/b.htm"})
        tree.Write(file, kOld);
    VlmProcess process(VlmLaunch{{"-R", "a.htm", "b.htm"}, tree.root(), true, {"ne"}, 0});
    const VlmOutput result = process.Finish();

    EXPECT_NE(result.terminal.find(
                  "Oznacili ste grupu datoteka (2) i pretrazivanje svih poddirektorija. "
                  "Preporucljivo je, zbog sigurnosti, iskljuciti mijenjanje kodne stranice u "
                  "poddirektorijima ako imate oznacno vise datoteka.\n\nZelite li zamjenu "
                  "obaviti, na oznacenim datotekama, samo u trenutno aktivnom direktoriju?\n"),
              std::string::npos)
        << result.terminal;
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const char* file : {"a.htm", "b.htm", "S/a.htm", "S/b.htm"})
        EXPECT_EQ(tree.Read(file), kNew) << file;
}

TEST(VlmTerminal, TheEndOfTerminalInputAnswersCancel) {
    TempTree tree;
    tree.Write("r.htm", kOld);
    tree.SetReadOnly("r.htm", true);
    VlmProcess process(VlmLaunch{{}, tree.root(), true, {"\x04"}, 0});  // Ctrl-D
    const VlmOutput result = process.Finish();

    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(tree.Read("r.htm"), kOld);
}

}  // namespace
}  // namespace velmora::cli_test
