// Letter case of ASCII alone, as the names of encodings, HTML's tags and attributes and a web
// server's directives are compared: other bytes are compared as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::ascii {

inline char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text holds lower (given in lower case) at `at`, without regard to ASCII letter case.
inline bool StartsFolded(std::string_view text, std::size_t at, std::string_view lower) {
    if (at > text.size() || text.size() - at < lower.size())
        return false;
    for (std::size_t k = 0; k < lower.size(); ++k) {
        if (Lower(text[at + k]) != lower[k])
            return false;
    }
    return true;
}

}  // namespace velmora::ascii
