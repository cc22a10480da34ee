/*
 * Builds the built-in code tables once and looks tables up by name. In each built-in table an
 * entry number stands for the same letter, so entries of two tables can be paired by index. The
 * selector lists use the same name constants as the tables, which is what lets FindCodeTable
 * resolve each listed name by exact comparison.
 */
#include "tables/code_table.h"

namespace velmora {
namespace {

// One char per value, so values above 127 become single 8-bit bytes and not UTF-8 sequences.
std::string Byte(int value) {
    return std::string(1, static_cast<char>(value));
}

CodeTable ByteTable(std::string header, std::initializer_list<int> letters) {
    // The braces make a list of one string, the header at entry 0; the letters then land at
    // entries 1 onward in the order given.
    CodeTable table{std::move(header)};
    for (int value : letters)
        table.push_back(Byte(value));
    return table;
}

std::vector<NamedTable> MakeBuiltinTables() {
    using namespace table_names;
    std::vector<NamedTable> tables;
    tables.push_back(
        {std::string(kWindows1250),
         ByteTable("charset=windows-1250", {200, 232, 198, 230, 208, 240, 138, 154, 142, 158})});
    // The first six letters have the same bytes as in Windows CP-1250; only Š š Ž ž differ. A text
    // without those four letters therefore fits both tables.
    tables.push_back(
        {std::string(kIso88592),
         ByteTable("charset=ISO-8859-2", {200, 232, 198, 230, 208, 240, 169, 185, 174, 190})});
    tables.push_back({std::string(kUnicodeUtf8),
                      {"charset=utf-8", "&#268;", "&#269;", "&#262;", "&#263;", "&#272;", "&#273;",
                       "&#352;", "&#353;", "&#381;", "&#382;"}});
    tables.push_back(
        {std::string(kDos852), ByteTable("", {172, 159, 143, 134, 209, 208, 230, 231, 166, 167})});
    tables.push_back(
        {std::string(kCroscii),
         ByteTable("charset=ISO-8859-1", {94, 126, 93, 125, 92, 124, 91, 123, 64, 96})});
    // Č and Ć share "C", and all the forms are plain letters, so text written this way cannot be
    // converted back. The name is in the new selector's list but not in the old one's.
    tables.push_back({std::string(kCcdsz), {"", "C", "c", "C", "c", "D", "d", "S", "s", "Z", "z"}});
    // Đ and đ are written as &#240; and &#208; here, the other way round from their byte
    // values; files converted into this form rely on it to convert back.
    tables.push_back({std::string(kSymbolicHtml),
                      {"charset=windows-1250", "&#200;", "&#232;", "&#198;", "&#230;", "&#240;",
                       "&#208;", "&#138;", "&#154;", "&#142;", "&#158;"}});
    // The ten letters as their UTF-8 bytes, so that the ten-letter pass, the previews and the
    // custom tables work with it as with any other table.
    tables.push_back({std::string(kRealUtf8),
                      {"charset=UTF-8", "\xC4\x8C", "\xC4\x8D", "\xC4\x86", "\xC4\x87", "\xC4\x90",
                       "\xC4\x91", "\xC5\xA0", "\xC5\xA1", "\xC5\xBD", "\xC5\xBE"}});
    return tables;
}

}  // namespace

const std::vector<NamedTable>& BuiltinTables() {
    // A local static is initialised once even if several threads call first, and its entries stay
    // put, so pointers from FindCodeTable into it remain valid.
    static const std::vector<NamedTable> tables = MakeBuiltinTables();
    return tables;
}

const std::vector<std::string>& OldSelectorNames() {
    using namespace table_names;
    static const std::vector<std::string> names{
        std::string(kWindows1250), std::string(kIso88592), std::string(kUnicodeUtf8),
        std::string(kDos852),      std::string(kCroscii),  std::string(kSymbolicHtml),
        std::string(kRealUtf8)};
    return names;
}

const std::vector<std::string>& NewSelectorNames() {
    using namespace table_names;
    static const std::vector<std::string> names{std::string(kWindows1250),  std::string(kIso88592),
                                                std::string(kUnicodeUtf8),  std::string(kDos852),
                                                std::string(kCroscii),      std::string(kCcdsz),
                                                std::string(kSymbolicHtml), std::string(kRealUtf8)};
    return names;
}

// The result points into the built-in tables or into custom and is not a copy, so a custom table
// must outlive its use. A custom name equal to a built-in one is never reached.
const CodeTable* FindCodeTable(std::string_view name, const CustomTables& custom) {
    for (const NamedTable& named : BuiltinTables()) {
        if (named.name == name)
            return &named.table;
    }
    // The custom names start out empty, so without this check an empty name would match a table
    // that has not been read.
    if (custom.loaded) {
        if (custom.name1 == name)
            return &custom.table1;
        if (custom.name2 == name)
            return &custom.table2;
    }
    return nullptr;
}

}  // namespace velmora
