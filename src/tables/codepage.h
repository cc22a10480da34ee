// The program's single-byte code page, Windows-1250, wherever 8-bit text meets Unicode:
// previews, text boxes, command line arguments and case-insensitive matching.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velmora {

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
