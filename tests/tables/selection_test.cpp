/*
 * Checks what choosing a table by name does to the working tables and to the two texts shown for
 * it, the preview and the box text. SelectOldTable works on from_table and SelectNewTable on
 * to_table of a shared TableState, and each returns a view with both texts. The custom tables sit
 * in the same state, so a test that needs them fills state_.custom before it selects. Entry 0 of a
 * table is its header and the letters start at entry 1. Previews are CP-1250 bytes, converted to
 * UTF-8 where they are compared with letters.
 */
#include "tables/selection.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/codepage.h"
#include "tables/table_file.h"

namespace velmora {
namespace {

// Throws on an unknown name, so a misspelt name ends the test with a message instead of comparing
// against some other table.
const CodeTable& Builtin(std::string_view name) {
    for (const NamedTable& named : BuiltinTables()) {
        if (named.name == name)
            return named.table;
    }
    throw std::runtime_error("no built-in table " + std::string(name));
}

// "[1]", "[2]", ... for the first custom table, "{1}", "{2}", ... for the second.
std::string Entry(char open, int i) {
    const char close = open == '[' ? ']' : '}';
    return open + std::to_string(i) + close;
}

// Both ends are included: Entries('[', 1, 3) is "[1][2][3]".
std::string Entries(char open, int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i)
        text += Entry(open, i);
    return text;
}

// Each table gets count entries after its header, so its size is count + 1, and MakeCustom(0)
// leaves just the headers. The kind of bracket tells table1 from table2 in a preview.
CustomTables MakeCustom(int count, std::string name1 = "Moj set 1",
                        std::string name2 = "Moj set 2") {
    CustomTables custom;
    custom.table1 = {"charset=prvi"};
    custom.table2 = {"charset=drugi"};
    for (int i = 1; i <= count; ++i) {
        custom.table1.push_back(Entry('[', i));
        custom.table2.push_back(Entry('{', i));
    }
    custom.name1 = std::move(name1);
    custom.name2 = std::move(name2);
    custom.count = static_cast<std::int16_t>(count);
    custom.loaded = true;
    return custom;
}

class SelectionTest : public ::testing::Test {
  protected:
    // Leaves Windows CP-1250 in from_table and ISO 8859-2 in to_table; the test with the empty
    // name relies on finding them there.
    void SetUp() override { SelectDefaultTables(state_, true); }
    TableState state_;
};

TEST_F(SelectionTest, BuiltinPreviewsShowTheTenLettersOnBothSides) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // The expected text is each table's raw bytes read as CP-1250, not the letters they mean in
    // their own charset. In ISO 8859-2 the letter Š is byte 0xA9, which CP-1250 shows as ©.
    const Case cases[] = {
        {"Windows CP-1250", "ČčĆćĐđŠšŽž"},
        {"ISO 8859-2", "ČčĆćĐđ©ą®ľ"},
        {"MS DOS CP-852", "¬źŹ†ŃĐćç¦§"},
        {"Unicode UTF-8", "&#268;&#269;&#262;&#263;&#272;&#273;&#352;&#353;&#381;&#382;"},
        {"CCDSZ", "CcCcDdSsZz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionView old_view = SelectOldTable(state_, c.name, true);
        SelectionView new_view = SelectNewTable(state_, c.name, true);
        EXPECT_EQ(Cp1250ToUtf8(old_view.preview), c.shown);
        EXPECT_EQ(Cp1250ToUtf8(new_view.preview), c.shown);
        EXPECT_EQ(state_.from_table, Builtin(c.name));
        EXPECT_EQ(state_.to_table, Builtin(c.name));
    }
    // Each of the ten entries is an ampersand, a hash, three digits and a semicolon, six
    // characters, which gives 60.
    EXPECT_EQ(SelectOldTable(state_, "Unicode UTF-8", true).preview.size(), 60u);
}

TEST_F(SelectionTest, PraviUtf8PreviewsItsTenRealLettersAndCopiesItsUtf8Bytes) {
    // The UTF-8 forms of the same ten letters, two bytes each. The working table must hold these
    // bytes while the preview shows one CP-1250 byte per letter, so here the preview is not simply
    // the entries joined.
    const std::string utf8_letters =
        "\xC4\x8C\xC4\x8D\xC4\x86\xC4\x87\xC4\x90\xC4\x91\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE";
    for (const bool old_side : {true, false}) {
        SCOPED_TRACE(old_side ? "old" : "new");
        const SelectionView view = old_side ? SelectOldTable(state_, "Pravi UTF-8", true)
                                            : SelectNewTable(state_, "Pravi UTF-8", true);
        EXPECT_EQ(Cp1250ToUtf8(view.preview), "ČčĆćĐđŠšŽž");
        EXPECT_EQ(view.box_text, "charset=UTF-8");
        const CodeTable& working = old_side ? state_.from_table : state_.to_table;
        std::string letters;
        for (std::size_t i = 1; i < working.size(); ++i)
            letters += working[i];
        EXPECT_EQ(letters, utf8_letters);
    }
}

TEST_F(SelectionTest, BoxTextIsTheHeaderWhileSearchAndReplaceIsOn) {
    EXPECT_EQ(SelectOldTable(state_, "ISO 8859-2", true).box_text, "charset=ISO-8859-2");
    EXPECT_EQ(SelectNewTable(state_, "Unicode UTF-8", true).box_text, "charset=utf-8");
    EXPECT_EQ(SelectOldTable(state_, "MS DOS CP-852", true).box_text, "");
    EXPECT_EQ(SelectNewTable(state_, "CCDSZ", true).box_text, "");
    // Each selector name must also be a built-in name, since Builtin throws otherwise.
    for (const std::string& name : NewSelectorNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SelectOldTable(state_, name, false).box_text, "");
        EXPECT_EQ(SelectNewTable(state_, name, false).box_text, "");
        // Off only empties the box: the table and its preview are chosen all the same.
        EXPECT_EQ(state_.from_table, Builtin(name));
        EXPECT_EQ(state_.to_table, Builtin(name));
    }
}

TEST_F(SelectionTest, WorkingTablesAreCopies) {
    SelectOldTable(state_, "Windows CP-1250", true);
    // Overwrites the header in the working table. If that were a reference to the built-in table,
    // the next selection would bring back charset=nesto.
    state_.from_table[0] = "charset=nesto";  // as the walker does before each folder
    EXPECT_EQ(Builtin("Windows CP-1250")[0], "charset=windows-1250");
    EXPECT_EQ(SelectOldTable(state_, "Windows CP-1250", true).box_text, "charset=windows-1250");
}

TEST_F(SelectionTest, DefaultSelection) {
    // A fresh state, not the one SetUp has already filled, so the tables found below come from
    // this call.
    TableState state;
    DefaultSelection selection = SelectDefaultTables(state, true);
    EXPECT_EQ(state.from_table, Builtin("Windows CP-1250"));
    EXPECT_EQ(state.to_table, Builtin("ISO 8859-2"));
    EXPECT_EQ(Cp1250ToUtf8(selection.old_view.preview), "ČčĆćĐđŠšŽž");
    EXPECT_EQ(Cp1250ToUtf8(selection.new_view.preview), "ČčĆćĐđ©ą®ľ");
    EXPECT_EQ(selection.search_text, "charset=windows-1250");
    EXPECT_EQ(selection.replace_text, "charset=ISO-8859-2");

    // The explicit texts decide the boxes, whatever the handlers put there.
    TableState off;
    DefaultSelection without = SelectDefaultTables(off, false);
    EXPECT_EQ(without.old_view.box_text, "");
    EXPECT_EQ(without.search_text, "charset=windows-1250");
    EXPECT_EQ(without.replace_text, "charset=ISO-8859-2");
}

TEST_F(SelectionTest, CustomPreviewsOldSideTenAndDotsNewSideCustomCount) {
    // Each custom table chosen on both sides, the old side with the search box on or off.
    struct Case {
        int count;
        const char* name;
        bool old_search;
        std::string old_preview, new_preview;
        const char* old_box;
        const char* new_box;
        // A pointer to member, because state_.custom is replaced for each case and the table has
        // to be looked up in the new value.
        CodeTable CustomTables::*table;
    };
    // The old side shows at most ten entries and ends in three dots even when there are fewer:
    // count 3 gives [1][2][3]... and count 0 just the dots. The new side shows as many entries as
    // count says, here up to 25, with no dots.
    const Case cases[] = {
        {0, "Moj set 1", true, "...", "", "charset=prvi", "charset=prvi", &CustomTables::table1},
        {0, "Moj set 2", false, "...", "", "", "charset=drugi", &CustomTables::table2},
        {3, "Moj set 1", true, Entries('[', 1, 3) + "...", Entries('[', 1, 3), "charset=prvi",
         "charset=prvi", &CustomTables::table1},
        {3, "Moj set 2", false, Entries('{', 1, 3) + "...", Entries('{', 1, 3), "", "charset=drugi",
         &CustomTables::table2},
        {25, "Moj set 1", true, Entries('[', 1, 10) + "...", Entries('[', 1, 25), "charset=prvi",
         "charset=prvi", &CustomTables::table1},
        {25, "Moj set 2", false, Entries('{', 1, 10) + "...", Entries('{', 1, 25), "",
         "charset=drugi", &CustomTables::table2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", CustomCount " + std::to_string(c.count));
        state_.custom = MakeCustom(c.count);
        SelectionView old_view = SelectOldTable(state_, c.name, c.old_search);
        SelectionView new_view = SelectNewTable(state_, c.name, true);
        EXPECT_EQ(old_view.preview, c.old_preview);
        EXPECT_EQ(new_view.preview, c.new_preview);
        EXPECT_EQ(old_view.box_text, c.old_box);
        EXPECT_EQ(new_view.box_text, c.new_box);
        EXPECT_EQ(state_.from_table, state_.custom.*c.table);
        EXPECT_EQ(state_.to_table, state_.custom.*c.table);
    }
}

TEST_F(SelectionTest, CustomNameEqualToABuiltinNameCopiesTheBuiltinWithTheCustomPreview) {
    // Taken before the custom set gets the same name; after that the same call returns the custom
    // kind of preview.
    const std::string iso_letters =
        Cp1250ToUtf8(SelectNewTable(state_, "ISO 8859-2", true).preview);
    const std::string iso_first3 = Cp1250ToUtf8(
        Builtin("ISO 8859-2")[1] + Builtin("ISO 8859-2")[2] + Builtin("ISO 8859-2")[3]);
    struct Case {
        int count;
        std::string old_shown, new_shown;
    };
    // The copied built-in table has ten letters. The old side shows all ten plus dots whatever
    // count is. The new side shows count entries but stops at the tenth, so 3 gives three letters
    // and 25 gives ten.
    const Case cases[] = {
        {0, iso_letters + "...", ""},
        {3, iso_letters + "...", iso_first3},
        {25, iso_letters + "...", iso_letters},  // never past entry 10 of the copied table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CustomCount " + std::to_string(c.count));
        state_.custom = MakeCustom(c.count, "Moj set", "ISO 8859-2");
        SelectionView old_view = SelectOldTable(state_, "ISO 8859-2", true);
        SelectionView new_view = SelectNewTable(state_, "ISO 8859-2", true);
        EXPECT_EQ(state_.from_table, Builtin("ISO 8859-2"));
        EXPECT_EQ(state_.to_table, Builtin("ISO 8859-2"));
        EXPECT_EQ(Cp1250ToUtf8(old_view.preview), c.old_shown);
        EXPECT_EQ(Cp1250ToUtf8(new_view.preview), c.new_shown);
        // The header comes from the built-in table too; the custom table of that name has
        // charset=drugi.
        EXPECT_EQ(new_view.box_text, "charset=ISO-8859-2");
    }
}

TEST_F(SelectionTest, EqualCustomNamesSelectTheFirstTable) {
    state_.custom = MakeCustom(3, "Isti", "Isti");
    // Square brackets come from table1 alone, so the preview shows which of the two tables was
    // taken.
    EXPECT_EQ(SelectOldTable(state_, "Isti", true).preview, Entries('[', 1, 3) + "...");
    EXPECT_EQ(SelectNewTable(state_, "Isti", true).preview, Entries('[', 1, 3));
    EXPECT_EQ(state_.to_table, state_.custom.table1);
}

TEST_F(SelectionTest, UnknownNameKeepsTheWorkingTableAndRebuildsFromIt) {
    state_.custom = MakeCustom(25);
    SelectOldTable(state_, "CROSCII CP-999", true);
    SelectNewTable(state_, "Moj set 2", true);

    SelectionView old_view = SelectOldTable(state_, "Stari set", true);
    EXPECT_EQ(state_.from_table, Builtin("CROSCII CP-999"));
    // Ten entries and no dots: the dots go with a custom name, and this name is none.
    EXPECT_EQ(old_view.preview, "^~]}\\|[{@`");
    EXPECT_EQ(old_view.box_text, "charset=ISO-8859-1");

    // The name is no custom name, so the new side shows 10 of the 25 entries it still holds.
    SelectionView new_view = SelectNewTable(state_, "Stari set", true);
    EXPECT_EQ(state_.to_table, state_.custom.table2);
    EXPECT_EQ(new_view.preview, Entries('{', 1, 10));
    EXPECT_EQ(new_view.box_text, "charset=drugi");
    EXPECT_EQ(SelectNewTable(state_, "Stari set", false).box_text, "");
}

TEST_F(SelectionTest, EmptyNameSelectsNothingBeforeATableFileIsRead) {
    // No custom names have been set yet, and an empty name must not count as a match for them.
    // Both sides keep the tables from SetUp, and the old preview has no dots.
    SelectionView old_view = SelectOldTable(state_, "", true);
    SelectionView new_view = SelectNewTable(state_, "", true);
    EXPECT_EQ(state_.from_table, Builtin("Windows CP-1250"));
    EXPECT_EQ(state_.to_table, Builtin("ISO 8859-2"));
    EXPECT_EQ(Cp1250ToUtf8(old_view.preview), "ČčĆćĐđŠšŽž");
    EXPECT_EQ(Cp1250ToUtf8(new_view.preview), "ČčĆćĐđ©ą®ľ");
}

TEST_F(SelectionTest, TablesReadFromTheExampleFile) {
    ReadTableFile(std::string(VELMORA_TEST_DATA) + "/example.cfg", state_.custom);
    SelectionView old_view = SelectOldTable(state_, "Moj set 1", true);
    SelectionView new_view = SelectNewTable(state_, "Moj set 2", true);
    // Both tables in the file hold three entries; the old side adds the dots, the new side does
    // not.
    EXPECT_EQ(Cp1250ToUtf8(old_view.preview), "ČčŠ...");
    EXPECT_EQ(old_view.box_text, "charset=windows-1250");
    EXPECT_EQ(new_view.preview, "ChchSh");
    EXPECT_EQ(new_view.box_text, "charset=us-ascii");
}

}  // namespace
}  // namespace velmora
