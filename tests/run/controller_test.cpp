// The run controller: header and totals rows, the count word, the warning for several files
// with subdirectories, the stop flag and the end state.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

#include "base/platform_error.h"
#include "run_fixture.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

Rows Totals(const std::string& row) {
    return {kRule, row, kRule, ""};
}

Rows Concat(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct HeaderCase {
    const char* name;
    std::function<void(RunOptions&)> setup;
    Rows header;
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class HeaderTest : public RunFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, RowsByteForByteOverAnEmptyFolder) {
    GetParam().setup(host.options);
    const RunResult result = run.Run();
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(host.log, Concat(GetParam().header, Totals("UKUPNO: 0 datoteka = 0 Byte")));
    EXPECT_EQ(host.files_words, Rows{"Datoteka"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, HeaderTest,
    ::testing::Values(
        HeaderCase{"Defaults",
                   [](RunOptions&) {},
                   {"", "Windows CP-1250 => ISO 8859-2", "Pronadji: charset=windows-1250",
                    "Zamijeni: charset=ISO-8859-2", kRule}},
        HeaderCase{"SameTables",
                   [](RunOptions& o) { o.new_table_name = "Windows CP-1250"; },
                   {"", "Pronadji: charset=windows-1250", "Zamijeni: charset=ISO-8859-2", kRule}},
        HeaderCase{"LettersOff",
                   [](RunOptions& o) { o.convert_letters = false; },
                   {"", "Pronadji: charset=windows-1250", "Zamijeni: charset=ISO-8859-2", kRule}},
        HeaderCase{"TagMode",
                   [](RunOptions& o) {
                       o.strip_tags = true;
                       o.search_box_shown = false;
                   },
                   {"", "Windows CP-1250 => ISO 8859-2", "Uklanjanje svih HTML tagova !", kRule}},
        HeaderCase{"EmptySearchText",
                   [](RunOptions& o) { o.search_text.clear(); },
                   {"", "Windows CP-1250 => ISO 8859-2", kRule}},
        HeaderCase{"SearchOff",
                   [](RunOptions& o) { o.search_replace = false; },
                   {"", "Windows CP-1250 => ISO 8859-2", kRule}},
        HeaderCase{"AllOff",
                   [](RunOptions& o) {
                       o.search_replace = false;
                       o.convert_letters = false;
                   },
                   {"", kRule}},
        // 8-bit texts are shown decoded through Windows-1250.
        HeaderCase{"EightBitTexts",
                   [](RunOptions& o) {
                       o.old_table_name =
                           "\x8A"
                           "ablon";
                       o.search_text =
                           "\x8A"
                           "ifra \x9E";
                       o.replace_text = "\xC8";
                   },
                   {"",
                    "\xC5\xA0"
                    "ablon => ISO 8859-2",
                    "Pronadji: \xC5\xA0"
                    "ifra \xC5\xBE",
                    "Zamijeni: \xC4\x8C", kRule}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunFixture, TotalsUseTheCountersAsShown) {
    tree.Write("a.htm", "abc");
    tree.Write("b.htm", std::string(1230, 'x') + "\r\n");
    const RunResult result = run.Run();
    EXPECT_TRUE(result.completed);
    EXPECT_FALSE(result.stopped || result.level_ended_early || result.program_ended);
    // 3 + 2 and 1230 + 2 bytes.
    EXPECT_EQ(Rows(host.log.end() - 4, host.log.end()), Totals("UKUPNO: 2 datoteke =  1 237 Byte"));
    EXPECT_EQ(host.file_counts, (Rows{"0", "1", "2"}));
    EXPECT_EQ(host.byte_counts, (Rows{"0", "  5", " 1 237"}));
    EXPECT_EQ(host.files_words, Rows{"Datoteke"});
    EXPECT_EQ(run.file_count(), 2);
    EXPECT_EQ(run.byte_count(), 1237);
}

struct CountCase {
    int files;
    const char* word;
    const char* totals;
};

class CountWordTest : public RunFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountWordTest, LastDigitTwoThreeOrFourTakesDatoteke) {
    const CountCase& c = GetParam();
    for (int i = 0; i < c.files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.htm", i);
        tree.Write(name, "x");  // written back as 3 bytes
    }
    run.Run();
    EXPECT_EQ(host.files_words, Rows{c.word});
    ASSERT_GE(host.log.size(), 3u);
    EXPECT_EQ(host.log[host.log.size() - 3], c.totals);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountWordTest,
    ::testing::Values(CountCase{0, "Datoteka", "UKUPNO: 0 datoteka = 0 Byte"},
                      CountCase{1, "Datoteka", "UKUPNO: 1 datoteka =   3 Byte"},
                      CountCase{2, "Datoteke", "UKUPNO: 2 datoteke =   6 Byte"},
                      CountCase{3, "Datoteke", "UKUPNO: 3 datoteke =   9 Byte"},
                      CountCase{4, "Datoteke", "UKUPNO: 4 datoteke =   12 Byte"},
                      CountCase{5, "Datoteka", "UKUPNO: 5 datoteka =   15 Byte"},
                      CountCase{11, "Datoteka", "UKUPNO: 11 datoteka =   33 Byte"},
                      CountCase{12, "Datoteke", "UKUPNO: 12 datoteke =   36 Byte"},
                      CountCase{20, "Datoteka", "UKUPNO: 20 datoteka =   60 Byte"},
                      CountCase{22, "Datoteke", "UKUPNO: 22 datoteke =   66 Byte"},
                      CountCase{104, "Datoteke", "UKUPNO: 104 datoteke =   312 Byte"}),
    [](const auto& info) { return "Files" + std::to_string(info.param.files); });

const char kWarning[] =
    "Oznacili ste grupu datoteka (2) i pretrazivanje svih poddirektorija. Preporucljivo je, "
    "zbog sigurnosti, iskljuciti mijenjanje kodne stranice u poddirektorijima ako imate oznacno "
    "vise datoteka.\r\n\r\nZelite li zamjenu obaviti, na oznacenim datotekama, samo u trenutno "
    "aktivnom direktoriju?";

class WarningTest : public RunFixture {
  protected:
    WarningTest() {
        for (const char* name : {"a.htm", "b.htm", "c.htm", "sub/a.htm", "sub/b.htm"})
            tree.Write(name, kPage1250);
        host.selected = {"a.htm", "b.htm"};
        host.options.include_subfolders = true;
        host.options.strip_tags = true;
        host.options.search_box_shown = false;
    }
};

// Where each answer to the warning takes the run: a.htm and b.htm are selected, sub holds the
// same names, c.htm is not selected.
struct WarningCase {
    const char* name;
    Answer answer;
    bool completed;
    Rows rows;       // relative paths of the files written, in order
    Rows untouched;  // relative paths
    bool unchecked_before_any_folder;
    friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }
};

class WarningAnswerTest : public WarningTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(WarningAnswerTest, DecidesWhereTheSelectedNamesAreTaken) {
    const WarningCase& c = GetParam();
    host.answers = {c.answer};
    const RunResult result = run.Run();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, kWarning);
    EXPECT_EQ(host.questions[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(host.questions[0].title, "Orva. Velmora");
    EXPECT_EQ(result.completed, c.completed);
    Rows rows;
    for (const std::string& name : c.rows)
        rows.push_back(ByteRow(name));
    EXPECT_EQ(host.FileRows(), rows);
    for (const std::string& name : c.untouched)
        EXPECT_EQ(tree.Read(name), kPage1250) << name;
    // Yes unchecks the box before the walk starts; the other answers leave it to the end state.
    const auto uncheck =
        std::find(host.calls.begin(), host.calls.end(), "UncheckOption chkSubfolder");
    const auto first_open = std::find_if(host.calls.begin(), host.calls.end(), [](auto& call) {
        return call.rfind("OpenFolder", 0) == 0;
    });
    EXPECT_EQ(uncheck < first_open, c.unchecked_before_any_folder);
    EXPECT_EQ(run.selection_count(), 2);
    EXPECT_EQ(run.remembered_names(), (Rows{"a.htm", "b.htm"}));
    // Whatever the answer, the run ends in the end state.
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(Rows(host.calls.end() - 3, host.calls.end()),
              (Rows{"UncheckOption chkSubfolder", "UncheckOption chkTag", "ShowRunState idle"}));
    EXPECT_FALSE(host.options.include_subfolders);
    EXPECT_FALSE(host.options.strip_tags);
    EXPECT_FALSE(run.running());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WarningAnswerTest,
    ::testing::Values(WarningCase{"YesKeepsTheRunInTheStartingFolder", Answer::kYes, true,
                                  Rows{"a.htm", "b.htm"}, Rows{"sub/a.htm", "c.htm"}, true},
                      WarningCase{"NoWalksTheSubfoldersWithTheSameNames", Answer::kNo, true,
                                  Rows{"sub/a.htm", "sub/b.htm", "a.htm", "b.htm"}, Rows{"c.htm"},
                                  false},
                      // No folder is opened at all.
                      WarningCase{"CancelWalksNothing", Answer::kCancel, false, Rows{},
                                  Rows{"a.htm", "b.htm", "c.htm", "sub/a.htm", "sub/b.htm"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WarningTest, CancelWritesTheHeaderAndNoTotals) {
    host.answers = {Answer::kCancel};
    run.Run();
    EXPECT_EQ(host.log,
              (Rows{"", "Windows CP-1250 => ISO 8859-2", "Uklanjanje svih HTML tagova !", kRule}));
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.file_counts, Rows{"0"});
    EXPECT_EQ(host.byte_counts, Rows{"0"});
    EXPECT_TRUE(host.files_words.empty());
}

TEST_F(WarningTest, OneSelectedFileOrNoSubfoldersAsksNothing) {
    host.selected = {"a.htm"};
    run.Run();
    EXPECT_TRUE(host.questions.empty());

    host.selected = {"a.htm", "b.htm"};
    host.options.include_subfolders = false;
    run.Run();
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(RunFixture, RunStateAndEndState) {
    tree.Write("a.htm", kPage1250);
    host.options.include_subfolders = true;
    host.options.strip_tags = true;
    bool running_at_pause = false;
    host.at_pause[1] = [&] { running_at_pause = run.running(); };
    run.Run();
    EXPECT_TRUE(running_at_pause);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(host.run_states, (std::vector<RunState>{RunState::kRunning, RunState::kIdle}));
    EXPECT_EQ(host.calls.front(), "ShowFileCount 0");
    EXPECT_EQ(Rows(host.calls.end() - 3, host.calls.end()),
              (Rows{"UncheckOption chkSubfolder", "UncheckOption chkTag", "ShowRunState idle"}));
    EXPECT_EQ(host.CallCount("SyncFileList"), 2);
}

TEST_F(RunFixture, AStopRequestedWhileIdleDoesNotStopTheNextRun) {
    tree.Write("a.htm", kPage1250);
    run.RequestStop();  // a key press before cmdChange
    const RunResult result = run.Run();
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
}

TEST_F(RunFixture, AStopAtAPauseStillWritesTheTotals) {
    tree.Write("a.htm", kPage1250);
    tree.Write("b.htm", kPage1250);
    host.StopAtPause(2);  // the pause before b.htm
    const RunResult result = run.Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(tree.Read("b.htm"), kPage1250);
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("a.htm")});
    const std::string a_length = std::to_string(kPageIso.size());
    EXPECT_EQ(Rows(host.log.end() - 4, host.log.end()),
              Totals("UKUPNO: 1 datoteka =   " + a_length + " Byte"));
    EXPECT_EQ(host.calls.back(), "ShowRunState idle");
}

struct FatalCase {
    const char* name;
    std::function<void(RunFixture&, ScriptedHost&)> setup;
    const char* description_start;
    friend void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }
};

class FatalErrorTest : public RunFixture, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalErrorTest, EndsTheProgramWithoutTotals) {
    tree.Write("a.htm", kPage1250);
    tree.Write("sub/b.htm", kPage1250);
    host.options.include_subfolders = true;
    GetParam().setup(*this, host);
    const RunResult result = run.Run();
    EXPECT_TRUE(result.program_ended);
    EXPECT_TRUE(host.program_ended);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind(GetParam().description_start, 0), 0u)
        << host.messages[0].text;
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kNone);
    EXPECT_EQ(host.messages[0].title, "Orva. Velmora");
    // Nothing of the run goes on after EndProgram.
    EXPECT_EQ(host.calls.back(), "EndProgram");
    for (const std::string& row : host.log)
        EXPECT_EQ(row.find("UKUPNO"), std::string::npos);
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FatalErrorTest,
    ::testing::Values(
        // A search text too long for an entry: the overflow of the replacement pass.
        FatalCase{"Overflow",
                  [](RunFixture&, ScriptedHost& h) { h.options.search_text.assign(40000, 'x'); },
                  "Preljev"},
        FatalCase{"DiskFullWhileListing",
                  [](RunFixture&, ScriptedHost& h) {
                      h.before_list_files = [] {
                          throw PlatformError(kErrDiskFull, "Disk je pun");
                      };
                  },
                  "Disk je pun"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
