// The built-in code tables, the names the selectors offer and the example table file, written
// out once more byte by byte as they are published, for every test that needs them: no
// expected text of a test comes from the tables under test.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

struct PublishedTable {
    const char* name;
    std::string header;                   // entry 0: the charset declaration, or empty
    std::array<std::string, 10> letters;  // entries 1 to 10: Č č Ć ć Đ đ Š š Ž ž
    // Entries 1 to 10 run together and shown through Windows-1250 (UTF-8), as the previews
    // show them.
    const char* shown;
};

namespace published_detail {

inline std::array<std::string, 10> ByteLetters(std::array<int, 10> codes) {
    std::array<std::string, 10> out;
    for (std::size_t i = 0; i < 10; ++i)
        out[i] = std::string(1, static_cast<char>(codes[i]));
    return out;
}

}  // namespace published_detail

// The eight built-in tables, in the order the program looks names up.
inline const std::vector<PublishedTable>& PublishedTables() {
    using published_detail::ByteLetters;
    static const std::vector<PublishedTable> tables = {
        {"Windows CP-1250", "charset=windows-1250",
         ByteLetters({200, 232, 198, 230, 208, 240, 138, 154, 142, 158}), "ČčĆćĐđŠšŽž"},
        {"ISO 8859-2", "charset=ISO-8859-2",
         ByteLetters({200, 232, 198, 230, 208, 240, 169, 185, 174, 190}), "ČčĆćĐđ©ą®ľ"},
        {"Unicode UTF-8",
         "charset=utf-8",
         {"&#268;", "&#269;", "&#262;", "&#263;", "&#272;", "&#273;", "&#352;", "&#353;", "&#381;",
          "&#382;"},
         "&#268;&#269;&#262;&#263;&#272;&#273;&#352;&#353;&#381;&#382;"},
        {"MS DOS CP-852", "", ByteLetters({172, 159, 143, 134, 209, 208, 230, 231, 166, 167}),
         "¬źŹ†ŃĐćç¦§"},
        {"CROSCII CP-999", "charset=ISO-8859-1",
         ByteLetters({94, 126, 93, 125, 92, 124, 91, 123, 64, 96}), "^~]}\\|[{@`"},
        {"CCDSZ", "", {"C", "c", "C", "c", "D", "d", "S", "s", "Z", "z"}, "CcCcDdSsZz"},
        {"Symbolic HTML tags",
         "charset=windows-1250",
         {"&#200;", "&#232;", "&#198;", "&#230;", "&#240;", "&#208;", "&#138;", "&#154;", "&#142;",
          "&#158;"},
         "&#200;&#232;&#198;&#230;&#240;&#208;&#138;&#154;&#142;&#158;"},
        // The letters as their UTF-8 bytes, here shown through Windows-1250 byte by byte (its
        // byte 90 is the control U+0090); the previews show this table's letters as letters.
        {"Pravi UTF-8",
         "charset=UTF-8",
         {"\xC4\x8C", "\xC4\x8D", "\xC4\x86", "\xC4\x87", "\xC4\x90", "\xC4\x91", "\xC5\xA0",
          "\xC5\xA1", "\xC5\xBD", "\xC5\xBE"},
         "ÄŚÄŤÄ†Ä‡Ä\xC2\x90"
         "Ä‘Ĺ\xC2\xA0"
         "ĹˇĹ˝Ĺľ"},
    };
    return tables;
}

inline const PublishedTable& Published(std::string_view name) {
    for (const PublishedTable& table : PublishedTables()) {
        if (name == table.name)
            return table;
    }
    throw std::invalid_argument("no built-in table " + std::string(name));
}

// The ten letters of a table run together.
inline std::string LettersOf(std::string_view name) {
    std::string text;
    for (const std::string& letter : Published(name).letters)
        text += letter;
    return text;
}

// The names the two selectors offer, in their order: CCDSZ only as the new table.
// "Pravi UTF-8" comes last on both sides, after the names they have always had.
inline const std::vector<std::string> kOldTableNames = {
    "Windows CP-1250", "ISO 8859-2",         "Unicode UTF-8", "MS DOS CP-852",
    "CROSCII CP-999",  "Symbolic HTML tags", "Pravi UTF-8"};
// The items of the old selector: its tables, then the one that takes each file's own.
inline const std::vector<std::string> kOldSelectorItems = [] {
    std::vector<std::string> items = kOldTableNames;
    items.emplace_back("Prepoznaj za svaku datoteku");
    return items;
}();
inline const std::vector<std::string> kNewTableNames = {
    "Windows CP-1250", "ISO 8859-2", "Unicode UTF-8",      "MS DOS CP-852",
    "CROSCII CP-999",  "CCDSZ",      "Symbolic HTML tags", "Pravi UTF-8"};

// A Croatian sentence with each of the ten letters, as UTF-8: sure of its table in any of them.
inline const std::string kTenLetterSentence =
    "\xC5\xBD" "ena je \xC4\x8Ditala knjigu o \xC5\xA1umi, a \xC4\x91" "ak je pisao "
    "zada\xC4\x87u u ku\xC4\x87i. \xC4\x8C" "ovjek se \xC5\xA1" "e\xC4\x87" "e "
    "\xC5\xBEutom cestom, \xC5\xA0ime i \xC4\x90uro \xC4\x8D" "ekaju \xC4\x86iru.";

// The example table file (tests/tables/data/example.cfg holds the same bytes): two tables named
// "Moj set 1" and "Moj set 2" that pair Č, č and Š with two-letter forms, and their charset
// declarations.
inline const std::string kExampleTableFile =
    "(set1);\r\n___Imena\r\nMoj set 1;Moj set 2\r\n___PrviSet\r\ncharset=windows-1250\r\n"
    "___DrugiSet\r\ncharset=us-ascii\r\n___Start\r\nchr(200);Ch\r\nchr(232);ch\r\n"
    "chr(138);Sh\r\n___Kraj\r\n";

}  // namespace velmora::testing
