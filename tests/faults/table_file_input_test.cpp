// vlm.cfg as bad input, through the built vlm: binary garbage, lines of 100,000 characters,
// every marker in every position, and a vlm.cfg that is no ordinary file. Each time a clear
// message (exit 3) or the right table, never a crash or a hang; the right table is the one the
// reader's rules, written out in reference_table_file.h, give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "fault_support.h"
#include "reference_table_file.h"
#include "support/published_tables.h"

namespace faults {
namespace {

using velmora::fuzz::ReferenceRead;
using velmora::fuzz::TableFileOutcome;
using velmora::testing::kExampleTableFile;
using velmora::testing::kNewTableNames;
using velmora::testing::kOldSelectorItems;

// The names vlm lists after the built-in ones on each side, as 8-bit text (ASCII here).
std::vector<std::string> CustomNamesListed(const std::string& out) {
    std::vector<std::string> rows = Rows(out);
    const std::size_t old_side = kOldSelectorItems.size();
    const std::size_t new_side = kNewTableNames.size();
    if (rows.size() < old_side + new_side)
        return {"<too few rows>"};
    const std::size_t custom = (rows.size() - old_side - new_side) / 2;
    return std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(old_side),
                                    rows.begin() + static_cast<std::ptrdiff_t>(old_side + custom));
}

struct ListOutcome {
    RunResult run;
    TableFileOutcome expected;
};

// Writes vlm.cfg, runs vlm --list-tables, and checks it against the reader's rules: the same
// custom names on both sides, or exit 3 with a message where the rules give an error.
ListOutcome ListTablesWith(const std::string& cfg, bool names_are_ascii = true) {
    static TempDir dir;
    WriteFile(dir / "vlm.cfg", cfg);
    RunSpec request = In(dir.path(), {"--list-tables"});
    request.timeout_seconds = 60;
    ListOutcome result{RunVlm(request), ReferenceRead(cfg)};
    const RunResult& run = result.run;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, 0) << run.Describe();
    if (result.expected.error != 0) {
        EXPECT_EQ(run.exit_code, 3) << run.Describe();
        EXPECT_FALSE(run.err.empty()) << "a clear message";
        EXPECT_TRUE(run.out.empty());
    } else {
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        if (names_are_ascii) {
            EXPECT_EQ(CustomNamesListed(run.out), result.expected.names);
        }
    }
    return result;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(TableFileInputTest, ExampleGivesItsTwoTablesAndConverts) {
    ListTablesWith(kExampleTableFile);
    // The tables themselves: Č, č and Š become Ch, ch and Sh.
    TempDir dir;
    WriteFile(dir / "vlm.cfg", kExampleTableFile);
    WriteFile(dir / "p.htm",
              "\xC8u \xE8"
              "a \x8A"
              "i\r\n");
    const RunResult run = RunVlm(In(dir.path(), {"-f", "Moj set 1", "-t", "Moj set 2"}));
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(ReadFile(dir / "p.htm"), "Chu cha Shi\r\n");
}

// A run with the two tables of vlm.cfg converts a page alike whether the file's lines end in
// CR LF (DOS, Windows), a lone CR or a lone LF (written on Linux).
TEST(TableFileInputTest, EachLineEndOfTheTableFileConvertsAlike) {
    struct Case {
        const char* what;
        const char* end;
    };
    const Case cases[] = {{"CR LF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cfg;
        for (const std::string& line : SplitCrLf(kExampleTableFile))
            cfg += line + c.end;
        ListTablesWith(cfg);
        TempDir dir;
        WriteFile(dir / "vlm.cfg", cfg);
        WriteFile(dir / "p.htm",
                  "\xC8u \xE8"
                  "a \x8A"
                  "i\r\n");
        const RunResult run = RunVlm(In(dir.path(), {"-f", "Moj set 1", "-t", "Moj set 2"}));
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        EXPECT_EQ(ReadFile(dir / "p.htm"), "Chu cha Shi\r\n");
    }
}

TEST(TableFileInputTest, EveryMarkerInEveryPosition) {
    const std::vector<std::string> markers = {"(set1)",      "___Imena", "___PrviSet",
                                              "___DrugiSet", "___Start", "___Kraj"};
    const std::vector<std::string> base = SplitCrLf(kExampleTableFile);
    int tried = 0;
    for (const std::string& marker : markers) {
        std::string lower = marker;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::vector<std::string> forms = {marker,         marker + "x;y",
                                                marker + "\n",  " " + marker,
                                                lower,          marker.substr(0, marker.size() - 1),
                                                "chr(" + marker};
        for (std::size_t at = 0; at <= base.size(); ++at) {
            for (std::size_t f = 0; f < forms.size(); ++f) {
                const std::string& form = forms[f];
                // The marker itself at every line; the forms that are no marker at the first,
                // a middle and the last line.
                if (f >= 2 && at != 0 && at != base.size() / 2 && at != base.size())
                    continue;
                for (int how = 0; how < 4; ++how) {
                    std::vector<std::string> lines = base;
                    if (how == 2 && at < lines.size())
                        lines[at] = form;  // in place of a line
                    else
                        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), form);
                    // Line ends: CR LF, a lone CR, or a lone LF.
                    const char* end = how == 1 ? "\r" : how == 3 ? "\n" : "\r\n";
                    std::string cfg;
                    for (const std::string& line : lines)
                        cfg += line + end;
                    SCOPED_TRACE("marker " + form + " at line " + std::to_string(at) +
                                 ", variant " + std::to_string(how));
                    ListTablesWith(cfg);
                    ++tried;
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
    }
    ReportRow("vlm.cfg: every marker (7 forms) in every line position, CR LF, CR and LF line ends",
              tried, 0);
}

TEST(TableFileInputTest, BinaryGarbageAndMarkerSoup) {
    std::mt19937 random(99);
    const std::vector<std::string> pieces = {
        "(set1)", "___Imena", "___PrviSet", "___DrugiSet", "___Start",   "___Kraj", "chr(", "CHR(",
        ")",      ";",        "\r\n",       "\r",          "\n",         "&H",      "&O",   "e99",
        "-",      ".5",       " ",          "\t",          "9999999999", "255",     "256",  "65.5"};
    int tried = 0;
    for (int i = 0; i < 300; ++i) {
        std::string cfg;
        const std::size_t size = random() % (i % 10 == 0 ? 65536 : 2048);
        if (i % 2 == 0) {
            for (std::size_t k = 0; k < size; ++k)
                cfg += static_cast<char>(random() & 0xFF);
        } else {
            while (cfg.size() < size)
                cfg += pieces[random() % pieces.size()];
        }
        SCOPED_TRACE("garbage case " + std::to_string(i));
        ListTablesWith(cfg, false);
        ++tried;
        if (::testing::Test::HasFailure())
            return;
    }
    ReportRow("vlm.cfg: random bytes and random marker soup", tried, 0);
}

TEST(TableFileInputTest, LinesOfAHundredThousandCharacters) {
    const std::string wide(100000, 'w');
    // A names line, header lines and an entry line of 100,000 characters.
    const std::string cfg = "(set1);\r\n___Imena\r\n" + wide + ";" + wide + "x\r\n___PrviSet\r\n" +
                            wide + "\r\n___DrugiSet\r\n" + wide + "\r\n___Start\r\n" + wide +
                            ";chr(65)\r\n";
    const ListOutcome listed = ListTablesWith(cfg);
    EXPECT_EQ(listed.expected.custom.table1.at(1).size(), 100000u);

    // An entry longer than 32767 characters cannot be applied: the run ends with a message
    // before the file is written.
    TempDir dir;
    WriteFile(dir / "vlm.cfg", cfg);
    const std::string page = "www AAA\r\n";
    WriteFile(dir / "p.htm", page);
    const RunResult run = RunVlm(In(dir.path(), {"-f", wide, "-t", wide + "x", "--no-search"}));
    EXPECT_EQ(run.term_signal, 0) << run.Describe();
    EXPECT_EQ(run.exit_code, 3) << run.Describe();
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(ReadFile(dir / "p.htm"), page);
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    ReportRow("vlm.cfg with lines of 100,000 characters (names, headers, an entry)", 2,
              BytesLost(ReadFile(dir / "p.htm"), {page}));
}

TEST(TableFileInputTest, AnEntryCountPastTheLimit) {
    // 32767 entry lines are taken; one more is an error that ends the program at start-up.
    for (const int lines : {32767, 32768}) {
        std::string cfg = "(set1);\r\n___Imena\r\nA;B\r\n___Start\r\n";
        for (int i = 0; i < lines; ++i)
            cfg += "x;y\r\n";
        const ListOutcome listed = ListTablesWith(cfg);
        EXPECT_EQ(listed.run.exit_code, lines == 32767 ? 0 : 3);
    }
}

TEST(TableFileInputTest, NoOrdinaryFileCalledVlmCfg) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int exit_code;  // 0: treated as missing; 3: a message
    };
    const std::vector<Case> cases = {
        {"a folder", [](const std::string& p) { MakeDirs(p); }, 3},
        {"a fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 3},
        {"a link to /dev/zero",
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, 3},
        {"a dangling link",
         [](const std::string& p) { ASSERT_EQ(::symlink("nowhere.cfg", p.c_str()), 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir / "vlm.cfg");
        WriteFile(dir / "p.htm", "x\r\n");
        RunSpec request = In(dir.path());
        request.timeout_seconds = 30;
        const RunResult run = RunVlm(request);
        ASSERT_FALSE(run.timed_out) << "vlm.cfg must never be waited on";
        EXPECT_EQ(run.exit_code, c.exit_code) << run.Describe();
        if (c.exit_code == 3) {
            EXPECT_FALSE(run.err.empty());
            EXPECT_EQ(ReadFile(dir / "p.htm"), "x\r\n") << "start-up ended: nothing is touched";
        }
    }
    ReportRow("vlm.cfg that is a folder, a fifo, a link to a device, a dangling link",
              static_cast<long long>(cases.size()), 0);
}

}  // namespace
}  // namespace faults
