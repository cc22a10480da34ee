// Start-up as both faces take it: the built-in tables and the default selection, then vlm.cfg
// with its custom names and the start-up line, or its absence, or an error that ends start-up.
#include "run/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "support/case_name.h"
#include "support/temp_tree.h"
#include "tables/codepage.h"
#include "tables/table_file.h"

namespace velmora {
namespace {

using testing::TempTree;

// "Pravi UTF-8" after the names the selectors have always had, then the old side's item that
// takes each file's own table, before any custom name.
const std::vector<std::string> kOldNames{
    "Windows CP-1250", "ISO 8859-2",         "Unicode UTF-8", "MS DOS CP-852",
    "CROSCII CP-999",  "Symbolic HTML tags", "Pravi UTF-8",   "Prepoznaj za svaku datoteku"};
const std::vector<std::string> kNewNames{"Windows CP-1250",    "ISO 8859-2",     "Unicode UTF-8",
                                         "MS DOS CP-852",      "CROSCII CP-999", "CCDSZ",
                                         "Symbolic HTML tags", "Pravi UTF-8"};

const std::string kExampleCfg =
    "(set1);\r\n___Imena\r\nMoj set 1;Moj set 2\r\n___PrviSet\r\ncharset=windows-1250\r\n"
    "___DrugiSet\r\ncharset=us-ascii\r\n___Start\r\nchr(200);Ch\r\nchr(232);ch\r\n"
    "chr(138);Sh\r\n___Kraj\r\n";

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A fixed date and time that counts how often the start-up asked for it.
struct FixedDateTime {
    int calls = 0;
    DateTimeText Text() {
        return [this] {
            ++calls;
            return std::string("24.12.2024. 10:11:12");
        };
    }
};

// The current directory for as long as it lives.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

// The built-in state that a missing or a broken table file leaves alike.
void ExpectBuiltinSelection(const Startup& startup, const TableState& tables) {
    EXPECT_EQ(startup.old_selected, "Windows CP-1250");
    EXPECT_EQ(startup.new_selected, "ISO 8859-2");
    EXPECT_EQ(Cp1250ToUtf8(startup.defaults.old_view.preview), "ČčĆćĐđŠšŽž");
    EXPECT_EQ(Cp1250ToUtf8(startup.defaults.new_view.preview), "ČčĆćĐđ©ą®ľ");
    EXPECT_EQ(startup.defaults.search_text, "charset=windows-1250");
    EXPECT_EQ(startup.defaults.replace_text, "charset=ISO-8859-2");
    EXPECT_EQ(tables.from_table.size(), 11u);
    EXPECT_EQ(tables.from_table[7], "\x8A");
    EXPECT_EQ(tables.to_table.size(), 11u);
    EXPECT_EQ(tables.to_table[7], "\xA9");
}

// The window shows its one box about the missing file and goes on; vlm says nothing unless a
// table name is unknown. Either way: the built-in names, the default selection, no log line.
TEST(Startup, WithoutTableFileTheBuiltInTablesOnly) {
    TempTree tree;
    TableState tables;
    FixedDateTime now;

    const Startup startup = StartUp(tables, true, tree.root(), now.Text());

    EXPECT_TRUE(startup.table_file_missing);
    EXPECT_EQ(startup.old_names, kOldNames);
    EXPECT_EQ(startup.new_names, kNewNames);
    EXPECT_TRUE(startup.custom_names.empty());
    EXPECT_FALSE(startup.log_row.has_value());
    EXPECT_EQ(now.calls, 0);
    ExpectBuiltinSelection(startup, tables);
    EXPECT_FALSE(tables.custom.loaded);
    EXPECT_EQ(tables.custom.count, 0);
    EXPECT_TRUE(tables.custom.table1.empty());
}

// Both faces list the custom names after the built-in ones on both sides, leave the default
// selection as it was, and start the log with the start-up line.
TEST(Startup, WithTableFileTheCustomNamesFollowAndTheLogStarts) {
    TempTree tree;
    tree.Write("vlm.cfg", kExampleCfg);
    TableState tables;
    FixedDateTime now;

    const Startup startup = StartUp(tables, true, tree.root(), now.Text());

    EXPECT_FALSE(startup.table_file_missing);
    const std::vector<std::string> custom{"Moj set 1", "Moj set 2"};
    EXPECT_EQ(startup.custom_names, custom);
    EXPECT_EQ(startup.old_names, Concat(kOldNames, custom));
    EXPECT_EQ(startup.new_names, Concat(kNewNames, custom));
    ASSERT_TRUE(startup.log_row.has_value());
    EXPECT_EQ(*startup.log_row, "Velmora    24.12.2024. 10:11:12");
    EXPECT_EQ(now.calls, 1);
    ExpectBuiltinSelection(startup, tables);

    EXPECT_TRUE(tables.custom.loaded);
    EXPECT_EQ(tables.custom.name1, "Moj set 1");
    EXPECT_EQ(tables.custom.name2, "Moj set 2");
    EXPECT_EQ(tables.custom.count, 3);
    EXPECT_EQ(tables.custom.table2, (CodeTable{"charset=us-ascii", "Ch", "ch", "Sh"}));
}

TEST(Startup, EveryNamesLineCountsOnBothSides) {
    TempTree tree;
    tree.Write("vlm.cfg",
               "(set1);\r\n___Imena\r\nPrvi;Drugi\r\n___Imena\r\nMoj \x8A"
               "et;Tvoj\r\n");
    TableState tables;
    FixedDateTime now;

    const Startup startup = StartUp(tables, true, tree.root(), now.Text());

    const std::vector<std::string> custom{"Prvi", "Drugi",
                                          "Moj \x8A"
                                          "et",
                                          "Tvoj"};
    EXPECT_EQ(startup.custom_names, custom);
    EXPECT_EQ(startup.old_names, Concat(kOldNames, custom));
    EXPECT_EQ(startup.new_names, Concat(kNewNames, custom));
}

// chkSRhide unchecked: the selection leaves the boxes empty, the default texts stay what
// start-up puts there afterwards.
TEST(Startup, SearchAndReplaceOffLeavesTheSelectionWithoutBoxTexts) {
    TempTree tree;
    TableState tables;
    FixedDateTime now;

    const Startup on = StartUp(tables, true, tree.root(), now.Text());
    EXPECT_EQ(on.defaults.old_view.box_text, "charset=windows-1250");
    EXPECT_EQ(on.defaults.new_view.box_text, "charset=ISO-8859-2");

    const Startup off = StartUp(tables, false, tree.root(), now.Text());
    EXPECT_EQ(off.defaults.old_view.box_text, "");
    EXPECT_EQ(off.defaults.new_view.box_text, "");
    EXPECT_EQ(off.defaults.search_text, "charset=windows-1250");
    EXPECT_EQ(off.defaults.replace_text, "charset=ISO-8859-2");
}

TEST(Startup, TheTableFileIsReadFromTheGivenFolder) {
    TempTree tree;
    tree.Write("site/vlm.cfg", kExampleCfg);
    WorkingDirectory here(tree.root());
    FixedDateTime now;

    TableState in_site;
    EXPECT_FALSE(StartUp(in_site, true, tree.Path("site"), now.Text()).table_file_missing);
    TableState in_current;
    EXPECT_TRUE(StartUp(in_current, true, {}, now.Text()).table_file_missing);
}

TEST(Startup, AnEmptyFolderIsTheCurrentDirectory) {
    TempTree tree;
    tree.Write("vlm.cfg", kExampleCfg);
    WorkingDirectory here(tree.root());
    TableState tables;
    FixedDateTime now;

    const Startup startup = StartUp(tables, true, {}, now.Text());

    EXPECT_FALSE(startup.table_file_missing);
    EXPECT_EQ(startup.custom_names, (std::vector<std::string>{"Moj set 1", "Moj set 2"}));
}

struct BrokenCase {
    const char* label;
    std::string cfg;  // the table file's bytes; empty: vlm.cfg is a folder
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.label;
}

class BrokenTableFile : public ::testing::TestWithParam<BrokenCase> {};

// Any other error ends start-up: the window shows its description in a box and ends, vlm
// writes it after "vlm: " and exits with 3. Nothing of the table file reaches the state.
TEST_P(BrokenTableFile, EndsStartUpWithADescriptionAndNoLogLine) {
    const BrokenCase& c = GetParam();
    TempTree tree;
    if (c.cfg.empty())
        tree.MakeFolder("vlm.cfg");
    else
        tree.Write("vlm.cfg", c.cfg);
    TableState tables;
    FixedDateTime now;

    Startup startup = StartWithBuiltinTables(tables, true);
    try {
        ReadStartupTableFile(startup, tables, tree.root(), now.Text());
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_NE(error.number(), kErrFileNotFound);
        EXPECT_FALSE(error.description().empty());
        EXPECT_NE(error.description(), kMissingTableFileMessage);
    }
    EXPECT_FALSE(startup.table_file_missing);
    EXPECT_FALSE(startup.log_row.has_value());
    EXPECT_EQ(now.calls, 0);
    EXPECT_TRUE(startup.custom_names.empty());
    EXPECT_EQ(startup.old_names, kOldNames);
    EXPECT_EQ(startup.new_names, kNewNames);
    ExpectBuiltinSelection(startup, tables);

    TableState again;
    EXPECT_THROW(StartUp(again, true, tree.root(), now.Text()), PlatformError);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenTableFile,
    ::testing::Values(BrokenCase{"chr(256)",
                                 "(set1);\r\n___Imena\r\nA;B\r\n___Start\r\nchr(256);x\r\n"},
                      BrokenCase{"chr(-1)", "(set1);\r\n___Start\r\nx;chr(-1)\r\n"},
                      BrokenCase{"a folder named vlm.cfg", ""}),
    velmora::testing::ByLabel{});

// The window names the table file by its full path, vlm by the name in the current directory.
TEST(Startup, AnErrorNamesTheTableFileAsTheFolderGivesIt) {
    TempTree tree;
    tree.MakeFolder("vlm.cfg");
    WorkingDirectory here(tree.root());
    FixedDateTime now;

    TableState window;
    try {
        StartUp(window, true, tree.root(), now.Text());
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_NE(error.description().find(tree.Path("vlm.cfg")), std::string::npos)
            << error.description();
    }
    TableState vlm;
    try {
        StartUp(vlm, true, {}, now.Text());
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_NE(error.description().find("vlm.cfg"), std::string::npos) << error.description();
        EXPECT_EQ(error.description().find(tree.root()), std::string::npos) << error.description();
    }
}

}  // namespace
}  // namespace velmora
