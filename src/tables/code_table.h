// The code tables: how the ten letters Č č Ć ć Đ đ Š š Ž ž are written in one encoding, with
// the header that declares that encoding (entry 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// An ordered list of 8-bit strings indexed from 0. Entry 0 is the header, entries 1 to n the
// letter forms. An entry holds at most kMaxEntryLength characters.
using CodeTable = std::vector<std::string>;

inline constexpr int kMaxEntryLength = 32767;

namespace table_names {
inline constexpr std::string_view kWindows1250 = "Windows CP-1250";
inline constexpr std::string_view kIso88592 = "ISO 8859-2";
inline constexpr std::string_view kUnicodeUtf8 = "Unicode UTF-8";
inline constexpr std::string_view kDos852 = "MS DOS CP-852";
inline constexpr std::string_view kCroscii = "CROSCII CP-999";
inline constexpr std::string_view kSymbolicHtml = "Symbolic HTML tags";
inline constexpr std::string_view kCcdsz = "CCDSZ";
// Real UTF-8: the letters as their UTF-8 bytes, and a run between it and any other table
// converts whole pages (text/page_job.h). Not "Unicode UTF-8", which writes references.
inline constexpr std::string_view kRealUtf8 = "Pravi UTF-8";
// No table of its own: the old selector's last built-in item, which takes each file's own
// table, the one its letters are in (run/own_table.h). FindCodeTable does not find it.
inline constexpr std::string_view kOwnTable = "Prepoznaj za svaku datoteku";
}  // namespace table_names

struct NamedTable {
    std::string name;
    CodeTable table;
};

// The eight built-in tables, in the order FindCodeTable compares their names. Built once, on
// first use, and never changed afterwards.
const std::vector<NamedTable>& BuiltinTables();

// The names the two selectors list, in this order, before any custom name.
// Both end with "Pravi UTF-8", after the names the selectors have always had.
const std::vector<std::string>& OldSelectorNames();  // cmbOldCP: seven names
const std::vector<std::string>& NewSelectorNames();  // cmbNewCP: eight names, "CCDSZ" too

// The custom tables read from the table file; all empty and the count 0 until it is read.
struct CustomTables {
    CodeTable table1;        // CustomTable1
    CodeTable table2;        // CustomTable2
    std::string name1;       // CustomName1
    std::string name2;       // CustomName2
    std::int16_t count = 0;  // CustomCount
    bool loaded = false;     // true once a table file has been opened
};

// The table a selector name stands for: the built-in names first, then CustomName1, then
// CustomName2, compared exactly. Null when the name stands for none.
const CodeTable* FindCodeTable(std::string_view name, const CustomTables& custom);

// The tables that live as long as the main window: the custom state and the working copies.
struct TableState {
    CustomTables custom;
    CodeTable from_table;  // FromTable
    CodeTable to_table;    // ToTable
};

}  // namespace velmora
