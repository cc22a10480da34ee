// Whole files through the text passes as a folder run applies them: read, cut, convert,
// strip tags, rewrite. Each row of data/cases.txt names an input file, the file expected after
// the rewrite, the two tables, the passes and the search and replacement texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/file_text.h"
#include "text/pieces.h"
#include "text/strip_tags.h"
#include "text_test_support.h"

namespace velmora {
namespace {

using test::Hex;

// One manifest row after parsing. The four flags start false, and a pass is switched on only when
// its word appears in the fifth field.
struct GoldenCase {
    // Counted from 1 over every physical row, blank and comment rows included, so a failure
    // message points at the right place in the manifest.
    int line = 0;
    std::string input;
    std::string expected;
    std::string old_table;
    std::string new_table;
    bool letters = false;
    bool search = false;
    bool exact = false;
    bool tags = false;
    std::string search_text;
    std::string replacement;
};

// Strips spaces only, so tabs stay part of a field.
std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    // An all-space string has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// \xNN stands for the byte NN; everything else stands for itself.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must be present: for "\x41" at i = 0 the test is 3 < 4 and the byte 0x41
        // comes out, while a cut "\x4" is copied as it stands. stoi throws if the first of the two
        // is not a hex digit.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<GoldenCase> ReadManifest() {
    std::vector<GoldenCase> cases;
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/cases.txt");
    EXPECT_TRUE(in.good()) << "cannot open the manifest";
    std::string row;
    int line = 0;
    while (std::getline(in, row)) {
        ++line;
        // Trim would leave the carriage return of a CRLF row in the last field.
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        // The '#' counts only in the first column; an indented one is read as data.
        if (Trim(row).empty() || row[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream ss(row);
        std::string field;
        while (std::getline(ss, field, '|'))
            fields.push_back(Trim(field));
        // getline gives no empty field after a final '|': "a|b|" yields two fields, and this adds
        // the third. It lets a row end in an empty replacement.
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
        // Unescaping comes after the split and the trim, so "\x7C" can put a '|' into a text and
        // "\x20" a space at its edge.
        c.search_text = Unescape(fields[5]);
        c.replacement = Unescape(fields[6]);
        cases.push_back(c);
    }
    return cases;
}

TEST(GoldenFiles, EveryCaseOfTheManifest) {
    const std::vector<GoldenCase> cases = ReadManifest();
    // Keeps the test from passing with an empty or unreadable manifest, where the loop below would
    // check nothing.
    ASSERT_GE(cases.size(), 7u);
    testing::TempTree dir;
    ASSERT_TRUE(dir.Exists(""));
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE("manifest line " + std::to_string(c.line) + ": " + c.input);
        const std::string data = std::string(VELMORA_TEST_DATA) + "/";
        const std::string path = dir.Path(c.input);
        // The passes work on a copy, since the rewrite at the end overwrites the file at this
        // path.
        test::WriteRaw(path, test::ReadRaw(data + c.input));

        const CodeTable* old_table = FindCodeTable(c.old_table, CustomTables{});
        const CodeTable* new_table = FindCodeTable(c.new_table, CustomTables{});
        ASSERT_NE(old_table, nullptr);
        ASSERT_NE(new_table, nullptr);
        // Copies, because entry 0 takes this case's search and replacement texts and the tables
        // found are const.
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

        auto pieces = SplitPieces(ReadFileText(path, 0), [] { return false; });
        ASSERT_TRUE(pieces.has_value());
        for (std::string& piece : *pieces) {
            if (c.letters || c.search) {
                // The plain form has to run first, as the next line overwrites the piece it reads.
                const std::string plain = ConvertTextPlain(piece, from, to, plan);
                piece = ConvertText(piece, from, to, plan);
                EXPECT_EQ(Hex(piece), Hex(plain)) << "the two forms of the pass differ";
            }
            // Stripping sees the piece as already converted, so tags are looked for in the new
            // bytes.
            if (c.tags) {
                const std::string plain = StripTagsPlain(piece);
                piece = StripTags(piece);
                EXPECT_EQ(Hex(piece), Hex(plain)) << "the two forms of the stripper differ";
            }
        }
        RewriteFile(path, *pieces);
        EXPECT_EQ(Hex(test::ReadRaw(path)), Hex(test::ReadRaw(data + c.expected)));
    }
}

}  // namespace
}  // namespace velmora
