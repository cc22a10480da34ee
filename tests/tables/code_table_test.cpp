/*
 * Holds the built-in letter tables against a published copy and checks the lookup of tables by
 * name. Entry 0 of a table is its header and entries 1 to 10 are its letters, which is why the
 * loops over letters start at 1. The tests reach built-in tables through Builtin, which searches
 * with no custom tables present, and the last test fills a CustomTables by hand to see which table
 * wins when names meet.
 */
#include "tables/code_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/published_tables.h"
#include "tables/codepage.h"

namespace velmora {
namespace {

// Throws for an unknown name, since a reference cannot stand for a missing table; the test that
// asked then fails with the name in the message.
const CodeTable& Builtin(std::string_view name) {
    static const CustomTables none;
    const CodeTable* table = FindCodeTable(name, none);
    if (table == nullptr)
        throw std::runtime_error("no built-in table " + std::string(name));
    return *table;
}

// Entries 1 to 10 run together and shown through Windows-1250, as the previews show them.
std::string LettersAsShown(const CodeTable& table) {
    std::string bytes;
    for (std::size_t i = 1; i < table.size(); ++i)
        bytes += table[i];
    return Cp1250ToUtf8(bytes);
}

TEST(CodeTables, EightBuiltinTablesInLookupOrderWithElevenEntriesEach) {
    const std::vector<std::string> order{"Windows CP-1250",    "ISO 8859-2",     "Unicode UTF-8",
                                         "MS DOS CP-852",      "CROSCII CP-999", "CCDSZ",
                                         "Symbolic HTML tags", "Pravi UTF-8"};
    // Must stop the test on a mismatch, because the loop indexes BuiltinTables() by the positions
    // of order.
    ASSERT_EQ(BuiltinTables().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(BuiltinTables()[i].name, order[i]);
        EXPECT_EQ(BuiltinTables()[i].table.size(), 11u) << order[i];
    }
    EXPECT_EQ(Builtin("MS DOS CP-852")[0], "");
    EXPECT_EQ(Builtin("CCDSZ")[0], "");
}

TEST(CodeTables, SelectorListsKeepTheirOrderAndOfferCcdszAsTargetOnly) {
    EXPECT_EQ(OldSelectorNames(), testing::kOldTableNames);
    EXPECT_EQ(NewSelectorNames(), testing::kNewTableNames);
}

TEST(CodeTables, HeadersAndLettersOfEveryBuiltinTable) {
    // With equal counts, a built-in table added without a published counterpart is noticed here;
    // the loop below visits published tables only.
    ASSERT_EQ(testing::PublishedTables().size(), BuiltinTables().size());
    for (const testing::PublishedTable& expected : testing::PublishedTables()) {
        SCOPED_TRACE(expected.name);
        const CodeTable& table = Builtin(expected.name);
        ASSERT_EQ(table.size(), 11u);
        EXPECT_EQ(table[0], expected.header);
        EXPECT_EQ(LettersAsShown(table), expected.shown);
        // The published letters have no header in front, so entry i is compared with letter i - 1.
        for (std::size_t i = 1; i <= 10; ++i)
            EXPECT_EQ(table[i], expected.letters[i - 1]) << "entry " << i;
    }
    // The byte tables hold exactly one byte per letter.
    for (const char* name : {"Windows CP-1250", "ISO 8859-2", "MS DOS CP-852", "CROSCII CP-999"}) {
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(Builtin(name)[i].size(), 1u) << name << " entry " << i;
    }
}

TEST(CodeTables, FindCodeTableComparesExactlyInItsOrder) {
    CustomTables custom;
    custom.table1 = {"h1", "a"};
    custom.table2 = {"h2", "b"};
    // The count stays 1 throughout, yet the second table is expected to be found by its name as
    // well.
    custom.count = 1;
    custom.loaded = true;

    custom.name1 = "Prvi";
    custom.name2 = "Drugi";
    // Pointers are compared, so the lookup must return the table inside custom itself and not an
    // equal copy.
    EXPECT_EQ(FindCodeTable("Prvi", custom), &custom.table1);
    EXPECT_EQ(FindCodeTable("Drugi", custom), &custom.table2);
    // Case and a trailing blank both count, so a near match finds nothing.
    EXPECT_EQ(FindCodeTable("prvi", custom), nullptr);
    EXPECT_EQ(FindCodeTable("Prvi ", custom), nullptr);
    EXPECT_EQ(FindCodeTable("Stari set", custom), nullptr);
    EXPECT_EQ(FindCodeTable("windows cp-1250", custom), nullptr);
    for (const NamedTable& named : BuiltinTables())
        EXPECT_EQ(FindCodeTable(named.name, custom), &named.table) << named.name;

    // A custom name equal to a built-in name gives the built-in table.
    custom.name2 = "ISO 8859-2";
    // Position 1 is ISO 8859-2 in the lookup order checked above. The second custom table has the
    // same name here and must lose to it.
    EXPECT_EQ(FindCodeTable("ISO 8859-2", custom), &BuiltinTables()[1].table);

    // Equal custom names give the first table.
    custom.name1 = custom.name2 = "Isti";
    EXPECT_EQ(FindCodeTable("Isti", custom), &custom.table1);

    // An empty custom name is a name once a table file has been read, and none before.
    custom.name1 = "";
    EXPECT_EQ(FindCodeTable("", custom), &custom.table1);
    EXPECT_EQ(FindCodeTable("", CustomTables{}), nullptr);
}

}  // namespace
}  // namespace velmora
