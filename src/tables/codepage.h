// The code pages whose every byte the program knows: Windows-1250, the program's own code page
// wherever 8-bit text meets Unicode (previews, text boxes, command line arguments and
// case-insensitive matching), and ISO 8859-2 and DOS 852, for pages converted whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// ---- The three code pages as data ----

enum class CodePage { kWindows1250, kIso88592, kDos852 };

inline constexpr std::array<CodePage, 3> kCodePages{CodePage::kWindows1250, CodePage::kIso88592,
                                                    CodePage::kDos852};

// No code page holds a code point at or above this (the highest is U+25A0 of DOS 852).
inline constexpr char32_t kCodePageReach = 0x2600;

// A code page both ways. Bytes 0 to 127 are ASCII in all three. The bytes a page leaves
// undefined (Windows-1250 has five: 81, 83, 88, 90, 98) read as the C1 controls of the same
// value and those controls write back as them, so every byte survives a round trip.
struct CodePageData {
    std::array<char32_t, 256> to_unicode;
    // The byte of each code point below kCodePageReach, or -1 where the page lacks it.
    std::array<std::int16_t, kCodePageReach> from_unicode;
};

const CodePageData& CodePageTables(CodePage page);

// The code point of a byte of the page.
inline char32_t CodePageToUnicode(CodePage page, unsigned char byte) {
    return CodePageTables(page).to_unicode[byte];
}

// The byte of a code point in the page, or nothing when the page lacks it.
inline std::optional<unsigned char> UnicodeToCodePage(CodePage page, char32_t code_point) {
    if (code_point >= kCodePageReach)
        return std::nullopt;
    const std::int16_t byte = CodePageTables(page).from_unicode[code_point];
    if (byte < 0)
        return std::nullopt;
    return static_cast<unsigned char>(byte);
}

// The name of the built-in code table of the page ("Windows CP-1250", "ISO 8859-2",
// "MS DOS CP-852").
std::string_view CodePageTableName(CodePage page);

// The page a code table stands for by its name: the three built-in names, nothing for every
// other table (references, symbolic tags, CROSCII, CCDSZ and the tables of vlm.cfg).
std::optional<CodePage> CodePageOfTable(std::string_view table_name);

// ---- Windows-1250, the program's code page ----

// The Unicode code point of a Windows-1250 byte. The five bytes that the code page leaves
// undefined (81, 83, 88, 90, 98) map to the C1 controls of the same value, so every byte
// survives a round trip.
char32_t Cp1250ToUnicode(unsigned char byte);

// The Windows-1250 byte of a code point, or '?' when the code page cannot hold it.
unsigned char UnicodeToCp1250(char32_t code_point);

// 8-bit text (Windows-1250) to UTF-8.
std::string Cp1250ToUtf8(std::string_view bytes);

// UTF-8 to 8-bit text. Characters the code page cannot hold become '?'; bytes that are not
// valid UTF-8 are taken as they stand.
std::string Utf8ToCp1250(std::string_view utf8);

// The lower-case form of a byte by the case pairs of Windows-1250: every pair of Unicode's
// simple case mapping whose two forms are both single bytes of the code page (A/a, Š/š, Ł/ł, ...).
// Bytes without such a pair map to themselves.
unsigned char Cp1250ToLower(unsigned char byte);
unsigned char Cp1250ToUpper(unsigned char byte);

// The lower-case map as a table, for the passes that match without regard to letter case.
const std::array<unsigned char, 256>& Cp1250LowerTable();

// True when the two bytes are equal or one is the other's case pair.
inline bool Cp1250EqualIgnoringCase(unsigned char a, unsigned char b) {
    return Cp1250LowerTable()[a] == Cp1250LowerTable()[b];
}

}  // namespace velmora
