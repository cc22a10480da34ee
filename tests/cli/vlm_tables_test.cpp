// Table names: the lists, the aliases, custom tables from vlm.cfg and its start-up errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/case_name.h"
#include "support/published_tables.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::kExampleTableFile;
using velmora::testing::kNewTableNames;
using velmora::testing::kOldSelectorItems;
using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VlmListTables, BuiltInNamesOfBothSidesWithoutTableFile) {
    TempTree tree;
    const VlmOutput result = RunVlm({"--list-tables"}, tree.root());

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.Rows(), Concat(kOldSelectorItems, kNewTableNames));
}

TEST(VlmListTables, CustomNamesFollowOnBothSidesEveryNamesLineCounting) {
    TempTree tree;
    // The second names line holds a Windows-1250 letter: listed as UTF-8.
    tree.Write("vlm.cfg",
               "(set1);\r\n___Imena\r\nPrvi;Drugi\r\n___Imena\r\nMoj \x8A"
               "et;Tvoj\r\n");
    const VlmOutput result = RunVlm({"--list-tables", "-f", "bogus"}, tree.root());

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> custom{"Prvi", "Drugi",
                                          "Moj \xC5\xA0"
                                          "et",
                                          "Tvoj"};
    EXPECT_EQ(result.Rows(),
              Concat(Concat(kOldSelectorItems, custom), Concat(kNewTableNames, custom)));
}

struct AliasCase {
    std::vector<std::string> args;
    std::vector<std::string> header;  // the rows between "" and the rule
};

void PrintTo(const AliasCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
}

class VlmAliases : public ::testing::TestWithParam<AliasCase> {};

TEST_P(VlmAliases, ShortNamesAndOptionFormsSelectTheBuiltInTables) {
    const AliasCase& c = GetParam();
    TempTree tree;  // no files: header and totals only

    const VlmOutput result = RunVlm(c.args, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.Rows(), RunRows(c.header, {}, "UKUPNO: 0 datoteka = 0 Byte"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, VlmAliases,
    ::testing::Values(
        AliasCase{{"-f", "DOS"}, {"MS DOS CP-852 => ISO 8859-2"}},  // DOS has no header
        AliasCase{{"--from=cp852"}, {"MS DOS CP-852 => ISO 8859-2"}},
        AliasCase{{"-fCp852"}, {"MS DOS CP-852 => ISO 8859-2"}},
        AliasCase{{"--from", "MS DOS CP-852"}, {"MS DOS CP-852 => ISO 8859-2"}},
        AliasCase{{"-f", "Latin2", "-t", "UNICODE"},
                  {"ISO 8859-2 => Unicode UTF-8", "Pronadji: charset=ISO-8859-2",
                   "Zamijeni: charset=utf-8"}},
        AliasCase{{"-f", "utf8", "-t", "symbolic"},
                  {"Unicode UTF-8 => Symbolic HTML tags", "Pronadji: charset=utf-8",
                   "Zamijeni: charset=windows-1250"}},
        AliasCase{{"-f", "html", "-t", "windows-1250"},
                  {"Symbolic HTML tags => Windows CP-1250", "Pronadji: charset=windows-1250",
                   "Zamijeni: charset=windows-1250"}},
        AliasCase{{"-f", "croscii", "-t", "ascii"},
                  {"CROSCII CP-999 => CCDSZ", "Pronadji: charset=ISO-8859-1", "Zamijeni: "}},
        AliasCase{{"-t", "ccdsz", "--no-search"}, {"Windows CP-1250 => CCDSZ"}},
        AliasCase{{"-f", "cp1250", "-t", "Windows CP-1250"},
                  {"Pronadji: charset=windows-1250", "Zamijeni: charset=windows-1250"}},
        AliasCase{{"-t", "ISO-8859-2", "-f", "iso-8859-2", "--no-search"}, {}},
        AliasCase{{"-f", "PRAVI-UTF8", "-t", "cp852"},
                  {"Pravi UTF-8 => MS DOS CP-852", "Pronadji: charset=UTF-8", "Zamijeni: "}},
        AliasCase{{"-f", "cp1250", "-t", "pravi"},
                  {"Windows CP-1250 => Pravi UTF-8", "Pronadji: charset=windows-1250",
                   "Zamijeni: charset=UTF-8"}},
        // Each file's own table: no search text (every declaration moves).
        AliasCase{{"-f", "prepoznaj", "-t", "pravi"},
                  {"Prepoznaj za svaku datoteku => Pravi UTF-8"}},
        AliasCase{{"-f", "Svoja", "-t", "latin2"}, {"Prepoznaj za svaku datoteku => ISO 8859-2"}}),
    [](const auto& info) {
        std::string args;
        for (const std::string& arg : info.param.args)
            args += arg + " ";
        return velmora::testing::CaseName(args);
    });

TEST(VlmCustomTables, ConvertWithACustomTableOnEachSideBothWays) {
    TempTree tree;
    tree.Write("vlm.cfg", kExampleTableFile);
    tree.Write("site/a.htm", "charset=windows-1250 \xC8 \xE8 \x8A\r\n");

    const VlmOutput forth =
        RunVlm({"-C", "site", "--from", "Moj set 1", "--to=Moj set 2"}, tree.root());

    EXPECT_EQ(forth.exit_code, 0) << forth.err;
    EXPECT_EQ(tree.Read("site/a.htm"), "charset=us-ascii Ch ch Sh\r\n");
    EXPECT_EQ(forth.Rows(),
              RunRows({"Moj set 1 => Moj set 2", "Pronadji: charset=windows-1250",
                       "Zamijeni: charset=us-ascii"},
                      {tree.Path("site/a.htm") + " - 27 Byte"}, "UKUPNO: 1 datoteka =   27 Byte"));

    // Back, on a text without the header: entry 2, "ch", would also take the "ch" of
    // "charset", since the entries follow the search text.
    tree.Write("site/a.htm", "Ch ch Sh\r\n");
    const VlmOutput back =
        RunVlm({"-C", "site", "-f", "Moj set 2", "-t", "Moj set 1"}, tree.root());

    EXPECT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(tree.Read("site/a.htm"), "\xC8 \xE8 \x8A\r\n");
    EXPECT_EQ(back.Rows()[1], "Moj set 2 => Moj set 1");
}

TEST(VlmCustomTables, TheTableFileIsReadFromTheCurrentFolderNotTheStartFolder) {
    TempTree tree;
    tree.Write("site/vlm.cfg", kExampleTableFile);
    tree.Write("site/a.htm", "charset=windows-1250 \xC8\r\n");

    const VlmOutput result = RunVlm({"-C", "site", "-f", "Moj set 1"}, tree.root());

    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("vlm.cfg"), std::string::npos) << result.err;
    EXPECT_EQ(tree.Read("site/a.htm"), "charset=windows-1250 \xC8\r\n");
}

struct BrokenCfgCase {
    const char* label;
    std::string cfg;  // the table file's bytes; empty: vlm.cfg is a folder
    std::vector<std::string> args;
};

void PrintTo(const BrokenCfgCase& c, std::ostream* out) {
    *out << c.label;
}

class VlmBrokenTableFile : public ::testing::TestWithParam<BrokenCfgCase> {};

TEST_P(VlmBrokenTableFile, ExitsThreeWithAMessageAndTouchesNothing) {
    const BrokenCfgCase& c = GetParam();
    TempTree tree;
    if (c.cfg.empty()) {
        tree.MakeFolder("vlm.cfg");
    } else {
        tree.Write("vlm.cfg", c.cfg);
    }
    const std::string page = "charset=windows-1250 \x8A\r\n";
    tree.Write("a.htm", page);
    const std::size_t entries = tree.EntryCount();

    const VlmOutput result = RunVlm(c.args, tree.root());

    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("vlm: ", 0), 0u) << result.err;
    EXPECT_GT(result.err.size(), 6u);
    EXPECT_EQ(tree.Read("a.htm"), page);
    EXPECT_EQ(tree.EntryCount(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VlmBrokenTableFile,
    ::testing::Values(
        BrokenCfgCase{"chr(256)", "(set1);\r\n___Imena\r\nA;B\r\n___Start\r\nchr(256);x\r\n", {}},
        BrokenCfgCase{"chr(-1), listing tables",
                      "(set1);\r\n___Imena\r\nA\r\n___Start\r\nchr(-1)\r\n",
                      {"--list-tables"}},
        BrokenCfgCase{"a folder named vlm.cfg", "", {"-R"}}),
    velmora::testing::ByLabel{});

}  // namespace
}  // namespace velmora::cli_test
