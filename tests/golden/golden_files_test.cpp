// Whole files through the roads a real run takes, compared byte for byte with the files
// expected: the built vlm on a temporary copy of each input, with and without --ahead 2, and the
// RunController over a scripted window, with and without files prepared ahead. Each row of
// data/cases.txt names an input file, the file expected after the run, the two tables, the
// passes and the search and replacement texts. Beside them, the fast and the plain form of each
// pass must agree on every piece of the input.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_controller.h"
#include "run/run_fixture.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "tables/selection.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/pieces.h"
#include "text/strip_tags.h"
#include "text/text_test_support.h"

namespace velmora {
namespace {

using test::Hex;
using testing::ScriptedHost;
using testing::TempTree;
using testing::VlmOutput;

struct GoldenCase {
    int line = 0;
    std::string input;
    std::string expected;
    std::string old_table;
    std::string new_table;
    bool letters = false;
    bool search = false;
    bool exact = false;
    bool tags = false;
    std::string search_text;  // 8-bit, as the window's box holds it
    std::string replacement;
};

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// \xNN stands for the byte NN; everything else stands for itself.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string DataPath(const std::string& name) {
    return std::string(VELMORA_TEST_DATA) + "/" + name;
}

std::vector<GoldenCase> ReadManifest() {
    std::vector<GoldenCase> cases;
    std::ifstream in(DataPath("cases.txt"));
    EXPECT_TRUE(in.good()) << "cannot open the manifest";
    std::string row;
    int line = 0;
    while (std::getline(in, row)) {
        ++line;
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        if (Trim(row).empty() || row[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream ss(row);
        std::string field;
        while (std::getline(ss, field, '|'))
            fields.push_back(Trim(field));
        if (!row.empty() && row.back() == '|')
            fields.push_back("");
        if (fields.size() != 7) {
            ADD_FAILURE() << "manifest line " << line << " has " << fields.size() << " fields";
            continue;
        }
        GoldenCase c;
        c.line = line;
        c.input = fields[0];
        c.expected = fields[1];
        c.old_table = fields[2];
        c.new_table = fields[3];
        std::stringstream passes(fields[4]);
        for (std::string pass; passes >> pass;) {
            if (pass == "letters")
                c.letters = true;
            else if (pass == "search")
                c.search = true;
            else if (pass == "exact")
                c.exact = true;
            else if (pass == "tags")
                c.tags = true;
            else
                ADD_FAILURE() << "manifest line " << line << ": unknown pass " << pass;
        }
        c.search_text = Unescape(fields[5]);
        c.replacement = Unescape(fields[6]);
        cases.push_back(c);
    }
    return cases;
}

// The fast and the plain form of each pass on every piece of the input, with the working tables
// a folder level makes of the case.
void ExpectBothFormsAgree(const GoldenCase& c, const std::string& input) {
    const CodeTable* old_table = FindCodeTable(c.old_table, CustomTables{});
    const CodeTable* new_table = FindCodeTable(c.new_table, CustomTables{});
    ASSERT_NE(old_table, nullptr);
    ASSERT_NE(new_table, nullptr);
    CodeTable from = *old_table;
    CodeTable to = *new_table;
    from[0] = c.tags ? "" : c.search_text;
    to[0] = c.replacement;
    PlanInputs in;
    in.old_table_name = c.old_table;
    in.convert_letters = c.letters;
    in.search_replace = c.search;
    in.case_sensitive = c.exact;
    const ConversionPlan plan = ComputeConversionPlan(in);
    ASSERT_FALSE(CheckConversionPlan(plan, from, to).has_value());

    auto pieces = SplitPieces(input, [] { return false; });
    ASSERT_TRUE(pieces.has_value());
    for (std::string& piece : *pieces) {
        if (c.letters || c.search) {
            const std::string plain = ConvertTextPlain(piece, from, to, plan);
            piece = ConvertText(piece, from, to, plan);
            EXPECT_EQ(Hex(piece), Hex(plain)) << "the two forms of the pass differ";
        }
        if (c.tags) {
            const std::string plain = StripTagsPlain(piece);
            piece = StripTags(piece);
            EXPECT_EQ(Hex(piece), Hex(plain)) << "the two forms of the stripper differ";
        }
    }
}

// One road of a run over a folder that holds the case's input under each of the names; the
// names are given to the run in their order, as files selected in the window or named on vlm's
// command line. More than one name, so that the files prepared ahead are the ones put in place.
struct Road {
    const char* name;
    bool through_vlm;
    int ahead;
    std::vector<std::string> copies;  // the names, each a prefix to the input's name
};

const std::vector<Road> kRoads = {
    {"vlm", true, 0, {""}},
    {"vlm --ahead 2", true, 2, {"1-", "2-", "3-"}},
    {"RunController", false, 0, {""}},
    {"RunController, 2 threads ahead in step", false, 2, {"1-", "2-", "3-"}},
};

// The log rows of a run, with the tree's root written as "<root>".
std::vector<std::string> Relative(std::vector<std::string> rows, const std::string& root) {
    const std::string mark = "<root>";
    for (std::string& row : rows) {
        for (std::size_t at = row.find(root); at != std::string::npos;
             at = row.find(root, at + mark.size())) {
            row.replace(at, root.size(), mark);
        }
    }
    return rows;
}

// A text of the window as typed on vlm's command line: UTF-8 that vlm turns back into the same
// 8-bit text.
std::string Typed(const std::string& text) {
    const std::string utf8 = Cp1250ToUtf8(text);
    EXPECT_EQ(Hex(Utf8ToCp1250(utf8)), Hex(text)) << "the text cannot be given to vlm";
    return utf8;
}

// vlm as a user would start it for the case; its log rows.
std::vector<std::string> RunThroughVlm(const GoldenCase& c, const Road& road, const TempTree& tree,
                                       const std::vector<std::string>& names) {
    std::vector<std::string> args = {"-f", Typed(c.old_table), "-t", Typed(c.new_table)};
    if (!c.letters)
        args.push_back("--no-letters");
    if (c.search) {
        args.push_back("--search=" + Typed(c.search_text));
        args.push_back("--replace=" + Typed(c.replacement));
    } else {
        args.push_back("--no-search");
    }
    if (c.exact)
        args.push_back("--case-sensitive");
    if (c.tags)
        args.push_back("--strip-tags");
    if (road.ahead > 0)
        args.insert(args.end(), {"--ahead", std::to_string(road.ahead)});
    args.push_back("--");
    args.insert(args.end(), names.begin(), names.end());

    const VlmOutput result = testing::RunVlm(args, tree.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.term_signal, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    return result.Rows();
}

// The same run through the RunController, the window's controls set as vlm sets them; its log
// rows.
std::vector<std::string> RunThroughController(const GoldenCase& c, const Road& road,
                                              const TempTree& tree,
                                              const std::vector<std::string>& names) {
    TableState tables;
    ScriptedHost host;
    // In step, which files are prepared follows from the run alone: every one of them is.
    RunController run(host, tables, testing::Ahead(road.ahead, road.ahead > 0));
    host.controller = &run;
    testing::SetStartupDefaults(host, tables, tree.root());
    SelectOldTable(tables, c.old_table, c.search);
    SelectNewTable(tables, c.new_table, c.search);
    RunOptions& options = host.options;
    options.old_table_name = c.old_table;
    options.new_table_name = c.new_table;
    options.convert_letters = c.letters;
    options.search_replace = c.search;
    options.search_box_shown = !c.tags;
    options.case_sensitive = c.exact;
    options.strip_tags = c.tags;
    options.search_text = c.search_text;
    options.replace_text = c.replacement;
    host.selected = names;

    const velmora::RunResult result = run.Run();
    EXPECT_TRUE(result.completed);
    EXPECT_FALSE(result.level_ended_early);
    EXPECT_FALSE(result.stopped);
    EXPECT_FALSE(result.program_ended);
    EXPECT_TRUE(host.questions.empty());
    for (const testing::Shown& message : host.messages)
        ADD_FAILURE() << "message: " << message.text;
    const long long prepared = road.ahead > 0 ? static_cast<long long>(names.size()) : 0;
    EXPECT_EQ(run.stats().prepared_used, prepared);
    EXPECT_EQ(run.stats().prepared_dropped, 0);
    return host.log;
}

TEST(GoldenFiles, EveryCaseOfTheManifest) {
    const std::vector<GoldenCase> cases = ReadManifest();
    ASSERT_GE(cases.size(), 7u);
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE("manifest line " + std::to_string(c.line) + ": " + c.input);
        if (!c.search) {
            // The search switched off empties both boxes, in the window and in vlm alike.
            EXPECT_EQ(c.search_text, "");
            EXPECT_EQ(c.replacement, "");
        }
        const std::string input = testing::ReadFile(DataPath(c.input));
        const std::string expected = testing::ReadFile(DataPath(c.expected));
        ExpectBothFormsAgree(c, input);

        // The rows of the first road over each number of copies, which the other road over as
        // many must write as well.
        std::map<std::size_t, std::vector<std::string>> rows_by_copies;
        for (const Road& road : kRoads) {
            SCOPED_TRACE(road.name);
            TempTree tree;
            std::vector<std::string> names;
            std::vector<std::string> file_rows;
            for (const std::string& prefix : road.copies) {
                names.push_back(prefix + c.input);
                tree.Write(names.back(), input);
                file_rows.push_back(tree.Path(names.back()) + " - " +
                                    std::to_string(expected.size()) + " Byte");
            }

            const std::vector<std::string> rows = road.through_vlm
                                                      ? RunThroughVlm(c, road, tree, names)
                                                      : RunThroughController(c, road, tree, names);

            for (const std::string& name : names)
                EXPECT_EQ(Hex(tree.Read(name)), Hex(expected)) << name;
            EXPECT_EQ(tree.EntryCount(), names.size()) << "a file was left beside the pages";
            std::vector<std::string> rows_of_files;
            for (const std::string& row : rows) {
                if (row.rfind(tree.root() + "/", 0) == 0)
                    rows_of_files.push_back(row);
            }
            EXPECT_EQ(rows_of_files, file_rows);

            const std::vector<std::string> relative = Relative(rows, tree.root());
            const auto [first, inserted] = rows_by_copies.emplace(names.size(), relative);
            if (!inserted) {
                EXPECT_EQ(relative, first->second) << "the roads wrote other rows";
            }
        }
    }
}

}  // namespace
}  // namespace velmora
