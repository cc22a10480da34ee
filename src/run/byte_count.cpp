#include <string>

#include "run/byte_count.h"

namespace velmora {

// "# ### ##0" as the byte counter shows it: seven digit places, the last always shown; the
// two blanks stand even where no digit precedes them, and digits beyond seven go in front.
std::string FormatByteCount(long long value) {
    static constexpr std::string_view kPattern = "# ### ##0";
    std::string digits = std::to_string(value < 0 ? 0 : value);
    std::string out;
    std::size_t places = 0;
    for (char c : kPattern)
        places += (c == '#' || c == '0') ? 1 : 0;
    // Digit places from the right; digit d (from the right) fills place d.
    std::size_t extra = digits.size() > places ? digits.size() - places : 0;
    out.append(digits, 0, extra);
    std::size_t place = places;  // places still to the right, including this one
    for (char c : kPattern) {
        if (c != '#' && c != '0') {
            out += c;
            continue;
        }
        // The digit that falls on this place, counted from the right.
        if (place <= digits.size())
            out += digits[digits.size() - place];
        --place;
    }
    return out;
}

}  // namespace velmora
