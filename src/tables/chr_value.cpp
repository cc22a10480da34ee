/*
 * Turns a table file value such as "Chr(200)" into the single byte it stands for. DecodeTableValue
 * looks for the marker, ReadTableNumber reads the number through a Scanner that skips blanks, and
 * ByteFromTableNumber rounds it and checks its range. The readers don't fail on malformed text:
 * they stop early or give 0, and a number too large travels on as a capped value or infinity until
 * the range check throws.
 */
#include "tables/chr_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tables/codepage.h"
#include "base/platform_error.h"

namespace velmora {
namespace {

// A carriage return is not in this set, so it ends a number.
bool IsIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

int DigitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    // The base check comes last, so '8' is refused in an octal number and 'A' in a decimal one,
    // although both have a digit value.
    return d >= 0 && d < base ? d : -1;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A cursor over the text that hides ignored characters, so "2 00" reads as 200. It doesn't own the
// text, which must outlive it.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}
    // The next character that counts, or '\0' at the end (a NUL byte ends the number as well).
    char Peek() {
        while (pos_ < text_.size() && IsIgnored(text_[pos_]))
            ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    // Steps over the character Peek stopped at, so it must follow a Peek; otherwise it could step
    // over a blank instead.
    void Next() { ++pos_; }
    std::size_t pos() const { return pos_; }
    void Reset(std::size_t pos) { pos_ = pos; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// "&H" and "&O" numbers. Larger values than a double holds exactly all fail the range check
// later, so the value is capped instead of growing without bound.
double ReadRadixNumber(Scanner& in, int base) {
    constexpr std::uint64_t kCap = std::uint64_t{1} << 53;
    std::uint64_t value = 0;
    for (;;) {
        int d = DigitValue(in.Peek(), base);
        if (d < 0)
            break;
        in.Next();
        // Past the cap digits are still consumed but no longer added. The last step starts below
        // 2^53 and multiplies by at most 16, so 64 bits can't overflow. "&HC8" gives 12 * 16 + 8 =
        // 200; "&H" without digits gives 0.
        if (value < kCap)
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    return static_cast<double>(value);
}

double ReadDecimalNumber(Scanner& in) {
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
        negative = in.Peek() == '-';
        in.Next();
    }
    std::string mantissa;
    bool seen_point = false;
    bool any_digit = false;
    bool frac_nonzero = false;
    long long int_significant = 0;  // integer digits from the first non-zero one
    long long frac_leading_zeros = 0;
    for (;;) {
        char c = in.Peek();
        if (c >= '0' && c <= '9') {
            any_digit = true;
            if (!seen_point) {
                // Leading zeros don't count: "00120.5" has 3 significant integer digits. These
                // counters serve only to tell overflow from underflow further down.
                if (int_significant > 0 || c != '0')
                    ++int_significant;
            } else if (int_significant == 0 && !frac_nonzero) {
                if (c == '0')
                    ++frac_leading_zeros;
                else
                    frac_nonzero = true;
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
        mantissa += c;
        in.Next();
    }
    // A lone sign or point ends here as 0, and so does "-&H10", because a sign leads to the
    // decimal reader, which stops at '&'.
    if (!any_digit)
        return 0.0;

    // The exponent counts only when at least one digit follows its letter and sign.
    constexpr long long kExponentCap = 1'000'000'000;
    long long exponent = 0;
    std::size_t before_exponent = in.pos();
    if (in.Peek() == 'E' || in.Peek() == 'e') {
        in.Next();
        bool exponent_negative = false;
        if (in.Peek() == '+' || in.Peek() == '-') {
            exponent_negative = in.Peek() == '-';
            in.Next();
        }
        bool exponent_digit = false;
        while (in.Peek() >= '0' && in.Peek() <= '9') {
            exponent_digit = true;
            // The cap keeps a long run of exponent digits from overflowing: the value stays below
            // 10^10, yet is large enough to be out of range for a double in ordinary numbers.
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (in.Peek() - '0');
            in.Next();
        }
        if (exponent_digit) {
            if (exponent_negative)
                exponent = -exponent;
        } else {
            in.Reset(before_exponent);
            exponent = 0;
        }
    }
    // Zero is settled before conversion, so a huge exponent after it, as in "0e999999", can't
    // matter.
    if (int_significant == 0 && !frac_nonzero)
        return negative ? -0.0 : 0.0;

    // The sign stays out of this text and is applied at the end, since from_chars accepts no
    // leading plus.
    std::string text = mantissa + "e" + std::to_string(exponent);
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Either far above or far below 1: the decimal order of the first significant digit says
        // which.
        long long order =
            int_significant > 0 ? int_significant + exponent : exponent - frac_leading_zeros;
        // Seen as 0.d... times 10^order, "1e400" has order 401 and becomes infinity, while
        // "0.001e-400" has order -402 and becomes 0. Infinity then fails the 32-bit check in
        // ByteFromTableNumber.
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        value = 0.0;  // cannot happen for the digits collected above
    }
    return negative ? -value : value;
}

std::string Quoted(std::string_view value) {
    constexpr std::size_t kShown = 40;
    // Cutting before the conversion counts 8-bit characters, so no UTF-8 sequence is split.
    std::string text = Cp1250ToUtf8(value.substr(0, kShown));
    if (value.size() > kShown)
        text += "...";
    return "'" + text + "'";
}

}  // namespace

double ReadTableNumber(std::string_view text) {
    Scanner in(text);
    if (in.Peek() == '&') {
        in.Next();
        char radix = AsciiLower(in.Peek());
        if (radix != 'h' && radix != 'o')
            return 0.0;
        in.Next();
        return ReadRadixNumber(in, radix == 'h' ? 16 : 8);
    }
    return ReadDecimalNumber(in);
}

unsigned char ByteFromTableNumber(double number, std::string_view value) {
    // Round to the nearest integer, an exact half to the even neighbour.
    double rounded = std::floor(number);
    double fraction = number - rounded;
    // 200.5 stays 200 and 201.5 becomes 202. For -0.5 the floor is -1, whose fmod is -1 and not 0,
    // so it rounds up to 0 and is accepted; 255.5 becomes 256 and is refused.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. This
    // check comes before the byte range: 3000000000 reports overflow, 300 an invalid argument.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        throw PlatformError(kErrOverflow, "Preljev: broj u vrijednosti " + Quoted(value) +
                                              " ne stane u 32-bitni cijeli broj");
    }
    if (rounded < 0.0 || rounded > 255.0) {
        throw PlatformError(kErrInvalidArgument,
                            "Broj u vrijednosti " + Quoted(value) + " nije između 0 i 255");
    }
    return static_cast<unsigned char>(rounded);
}

std::string DecodeTableValue(std::string_view value) {
    bool has_marker = false;
    // Adding 4 to i, rather than subtracting it from the size, avoids unsigned wraparound for
    // values shorter than the marker.
    for (std::size_t i = 0; i + 4 <= value.size() && !has_marker; ++i) {
        has_marker = AsciiLower(value[i]) == 'c' && AsciiLower(value[i + 1]) == 'h' &&
                     AsciiLower(value[i + 2]) == 'r' && value[i + 3] == '(';
    }
    if (!has_marker)
        return std::string(value);
    // A marker was found, so the value has at least 4 characters and substr can't throw.
    // "Chr(200)" leaves "200)", and reading stops at the bracket; "chr()" reads as 0 and gives a
    // string holding one NUL byte, not an empty one.
    double number = ReadTableNumber(value.substr(4));
    return std::string(1, static_cast<char>(ByteFromTableNumber(number, value)));
}

}  // namespace velmora
