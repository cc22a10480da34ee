// Decoding the values of the table file: a value holding "chr(" stands for one byte.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The number at the start of text, read the way the table file reads numbers: blanks, tabs and
// line feeds are ignored wherever they stand; a decimal number with optional sign, fraction and
// exponent, or "&H" / "&O" followed by hexadecimal or octal digits; reading stops at the first
// character that cannot continue the number; no number at all reads as 0. Throws PlatformError
// (overflow) when the number is too large for a double.
double ReadTableNumber(std::string_view text);

// The byte a number stands for: rounded to the nearest integer, an exact half to the even
// neighbour. Throws PlatformError: overflow when the rounded number does not fit a 32-bit
// integer, invalid argument when it lies outside 0 to 255. value names the text for the message.
unsigned char ByteFromTableNumber(double number, std::string_view value);

// A value that contains "chr(" anywhere, without regard to letter case, becomes the one byte of
// the number read from its 5th character onward; any other value stays as it is.
std::string DecodeTableValue(std::string_view value);

}  // namespace velmora
