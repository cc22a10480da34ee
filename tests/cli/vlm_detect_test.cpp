// vlm --detect: a line for each file the run would take, with its table; nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/vlm_process.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// Croatian text of Debian's coreutils translation (tests/text/data/detect).
std::string Fixture(const std::string& name) {
    const std::string data = VELMORA_TEST_DATA;  // tests/cli/data, which need not exist
    std::ifstream in(data.substr(0, data.rfind('/')) + "/../text/data/detect/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A UTF-8 text in a built-in table: Windows-1250 first, then its letters through the tables.
std::string Encode(const std::string& utf8, std::string_view table) {
    PlanInputs inputs;
    inputs.old_table_name = std::string(table_names::kWindows1250);
    inputs.search_replace = false;
    return ConvertText(Utf8ToCp1250(utf8), *FindCodeTable(table_names::kWindows1250, {}),
                       *FindCodeTable(table, {}), ComputeConversionPlan(inputs));
}

// Every entry of the tree with its bytes, mode and times: what "nothing written" keeps.
std::map<std::string, std::string> Snapshot(const TempTree& tree) {
    std::map<std::string, std::string> entries;
    std::vector<std::string> pending{tree.root()};
    while (!pending.empty()) {
        const std::string path = pending.back();
        pending.pop_back();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        std::string facts =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
            std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
        if (S_ISREG(st.st_mode))
            facts += " " + velmora::testing::ReadFile(path);
        entries[path] = facts;
        if (S_ISDIR(st.st_mode)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                pending.push_back(entry.path().string());
        }
    }
    return entries;
}

class VlmDetect : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string tail = Fixture("tail.txt");
        tree_.Write("a.htm", Encode(tail, table_names::kWindows1250));
        tree_.Write("b.htm", Encode(tail, table_names::kIso88592));
        tree_.Write("c.htm", Encode(tail, table_names::kDos852));
        tree_.Write("d.htm", Encode(tail, table_names::kCroscii));
        tree_.Write("e.htm", Encode(tail, table_names::kUnicodeUtf8));
        tree_.Write("f.htm", Encode(tail, table_names::kSymbolicHtml));
        tree_.Write("g.htm", tail);
        tree_.Write("h.htm", Encode(Fixture("mknod.txt"), table_names::kWindows1250));
        tree_.Write("i.htm", "<html><body><p>Hello, world.</p></body></html>\n");
        tree_.Write("j.htm", Encode(tail, table_names::kWindows1250) +
                                 Encode(Fixture("output_error.txt"), table_names::kIso88592));
        tree_.Write("k.txt", Encode(tail, table_names::kDos852));
        tree_.Write("S/s.htm", Encode(tail, table_names::kIso88592));
        tree_.Write("T/t.htm", "bez kvacica\n");
        tree_.Write("T/U/u.htm", Encode(tail, table_names::kDos852));
    }
    std::string Line(const std::string& relative, const std::string& text) const {
        return tree_.Path(relative) + ": " + text;
    }
    TempTree tree_;
};

TEST_F(VlmDetect, PrintsEachFilesTableInCroatianAndWritesNothing) {
    const std::map<std::string, std::string> before = Snapshot(tree_);

    const VlmOutput result = RunVlm({"--detect"}, tree_.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.Rows(),
              (std::vector<std::string>{
                  Line("a.htm", "Windows CP-1250 (100 %, 12 slova)"),
                  Line("b.htm", "ISO 8859-2 (100 %, 12 slova)"),
                  Line("c.htm", "MS DOS CP-852 (100 %, 12 slova)"),
                  Line("d.htm", "CROSCII CP-999 (100 %, 12 slova)"),
                  Line("e.htm", "Unicode UTF-8 (100 %, 12 slova)"),
                  Line("f.htm", "Symbolic HTML tags (100 %, 12 slova)"),
                  Line("g.htm", "UTF-8 (100 %, 12 slova)"),
                  Line("h.htm", "Windows CP-1250 ili ISO 8859-2 (isti bajtovi, 100 %, 4 slova)"),
                  Line("i.htm", "bez slova"),
                  Line("j.htm", "mješovito: ISO 8859-2 i Windows CP-1250"),
              }));
    EXPECT_EQ(Snapshot(tree_), before);
}

// The files of a run: the subfolders last to first before the folder's own, the mask, the
// names in every folder; the start folder from -C.
TEST_F(VlmDetect, TakesTheFilesARunWouldTakeInItsOrder) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"--detect", "-R", "-m", "u.htm;s.htm;t.htm"},
         {Line("T/U/u.htm", "MS DOS CP-852 (100 %, 12 slova)"), Line("T/t.htm", "bez slova"),
          Line("S/s.htm", "ISO 8859-2 (100 %, 12 slova)")}},
        {{"--detect", "--mask=*.txt"}, {Line("k.txt", "MS DOS CP-852 (100 %, 12 slova)")}},
        {{"--detect", "-m", "*.txt", "c.htm", "a.htm"},
         {Line("c.htm", "MS DOS CP-852 (100 %, 12 slova)"),
          Line("a.htm", "Windows CP-1250 (100 %, 12 slova)")}},
        {{"--detect", "-C", "T", "-R"},
         {Line("T/U/u.htm", "MS DOS CP-852 (100 %, 12 slova)"), Line("T/t.htm", "bez slova")}},
    };
    for (const Case& c : cases) {
        const VlmOutput result = RunVlm(c.args, tree_.root());
        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.Rows(), c.rows) << ::testing::PrintToString(c.args);
    }
}

// With a new table, the lines end with the plan of a run from each file's own table into it:
// how many files of each table, and what would become of them.
TEST_F(VlmDetect, WithANewTableEndsWithThePlanByTables) {
    const std::map<std::string, std::string> before = Snapshot(tree_);

    const VlmOutput result = RunVlm({"--detect", "-t", "pravi"}, tree_.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.err, "");
    std::vector<std::string> rows = result.Rows();
    ASSERT_EQ(rows.size(), 20u) << result.Describe();
    EXPECT_EQ(rows[0], Line("a.htm", "Windows CP-1250 (100 %, 12 slova)"));
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 10, rows.end()),
              (std::vector<std::string>{
                  "Plan po tablicama (svaka datoteka iz svoje tablice):",
                  "Windows CP-1250: 2 datoteke (za pretvaranje: 2)",
                  "ISO 8859-2: 1 datoteka (za pretvaranje: 1)",
                  "MS DOS CP-852: 1 datoteka (za pretvaranje: 1)",
                  "CROSCII CP-999: 1 datoteka (za pretvaranje: 1)",
                  "Unicode UTF-8: 1 datoteka (za pretvaranje: 1)",
                  "Symbolic HTML tags: 1 datoteka (za pretvaranje: 1)",
                  "Pravi UTF-8: 1 datoteka (već u novoj tablici: 1)",
                  "bez slova: 1 datoteka (samo deklaracija: 1)",
                  "mješovito: 1 datoteka (mješovito, bez promjene: 1)",
              }));
    EXPECT_EQ(Snapshot(tree_), before);
}

// Files and folders that may only be read are read; nothing is asked.
TEST_F(VlmDetect, ReadsFilesAndFoldersThatMayOnlyBeRead) {
    tree_.SetReadOnly("S/s.htm", true);
    ASSERT_EQ(::chmod(tree_.Path("S").c_str(), 0555), 0);
    const std::map<std::string, std::string> before = Snapshot(tree_);

    const VlmOutput result = RunVlm({"--detect", "-R", "-m", "s.htm"}, tree_.root());

    const std::map<std::string, std::string> after = Snapshot(tree_);
    ::chmod(tree_.Path("S").c_str(), 0755);
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.Rows(),
              std::vector<std::string>{Line("S/s.htm", "ISO 8859-2 (100 %, 12 slova)")});
    EXPECT_EQ(after, before);
}

// A name that a folder lacks gets a message; the other files are still reported, and the exit
// status says that one was missed.
TEST_F(VlmDetect, AFileThatCannotBeReadGetsAMessageAndTheRestGoOn) {
    const VlmOutput result = RunVlm({"--detect", "nema.htm", "a.htm"}, tree_.root());

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.Rows(),
              std::vector<std::string>{Line("a.htm", "Windows CP-1250 (100 %, 12 slova)")});
    EXPECT_NE(result.err.find("vlm: "), std::string::npos);
    EXPECT_NE(result.err.find(tree_.Path("nema.htm")), std::string::npos) << result.err;
}

// The options of what a run changes have no place beside --detect; a missing folder neither.
TEST_F(VlmDetect, RefusesTheOptionsOfARunAndAMissingFolder) {
    const std::map<std::string, std::string> before = Snapshot(tree_);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--detect", "-f", "cp1250"}, "opcija --from ne ide uz --detect"},
        {{"-n", "--detect"}, "opcija --dry-run ne ide uz --detect"},
        {{"--detect", "-t", "nema"}, "nepoznata tablica 'nema' za --to"},
        {{"--detect", "-t", "pravi", "--whole-page"}, "--whole-page ide samo uz dvije kodne"},
        {{"--detect", "--strip-tags"}, "opcija --strip-tags ne ide uz --detect"},
        {{"--detect", "--log", "x"}, "opcija --log ne ide uz --detect"},
        {{"--detect", "--ahead", "2"}, "opcija --ahead ne ide uz --detect"},
        {{"--detect", "-C", "nema"}, "mapa 'nema' ne postoji"},
    };
    for (const Case& c : cases) {
        const VlmOutput result = RunVlm(c.args, tree_.root());
        EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(Snapshot(tree_), before);
}

// A page's declaration is named where the bytes say otherwise, and real UTF-8 without any of
// the ten letters is UTF-8.
TEST(VlmDetectDeclaration, SaysWhereThePageLiesAndNamesUtf8WithoutLetters) {
    TempTree tree;
    tree.Write("a.htm", "<meta charset=ISO-8859-2>\r\n" +
                            Encode(Fixture("tail.txt"), table_names::kWindows1250));
    tree.Write("b.htm", "<meta charset=UTF-8>\r\n<p>Caf\xC3\xA9 \xE2\x80\x94 5\xC2\xA0kn</p>\r\n");
    const VlmOutput result = RunVlm({"--detect"}, tree.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.Rows(),
              (std::vector<std::string>{tree.Path("a.htm") +
                                            ": Windows CP-1250 (100 %, 12 slova); deklarirano "
                                            "ISO-8859-2, ne slaže se s bajtovima",
                                        tree.Path("b.htm") + ": UTF-8 (100 %, bez slova)"}));
}

// The custom tables of vlm.cfg are candidates too: a table of the same bytes as Windows-1250
// ties with it, one of its own forms is named alone.
TEST(VlmDetectCustom, NamesTheCustomTablesOfTheTableFile) {
    TempTree tree;
    std::string table_file =
        "(set1);\r\n___Imena\r\nIsti;TeX\r\n___PrviSet\r\ncharset=windows-1250"
        "\r\n___DrugiSet\r\n\r\n___Start\r\n";
    const char* tex[] = {"\\v{C}", "\\v{c}", "\\'{C}", "\\'{c}", "\\DJ{}",
                         "\\dj{}", "\\v{S}", "\\v{s}", "\\v{Z}", "\\v{z}"};
    const int bytes[] = {200, 232, 198, 230, 208, 240, 138, 154, 142, 158};
    for (int i = 0; i < 10; ++i)
        table_file += "chr(" + std::to_string(bytes[i]) + ");" + tex[i] + "\r\n";
    table_file += "___Kraj\r\n";
    tree.Write("vlm.cfg", table_file);
    tree.Write("a.htm", Encode(Fixture("mknod.txt"), table_names::kWindows1250));
    tree.Write("b.htm", "Pro\\v{s}lo je \\v{c}etiri sata, ve\\'{c} je ve\\v{c}er.\n");

    const VlmOutput result = RunVlm({"--detect"}, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.Rows(),
              (std::vector<std::string>{
                  tree.Path("a.htm") +
                      ": Windows CP-1250 ili ISO 8859-2 ili Isti (isti bajtovi, 100 %, 4 slova)",
                  tree.Path("b.htm") + ": TeX (96 %, 4 slova)"}));
}

}  // namespace
}  // namespace velmora::cli_test
