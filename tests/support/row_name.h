// The name of a row of a table of cases, as GoogleTest and CTest take it, so that a failing row
// can be run again by a name that stays the same from build to build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

// The letters and digits of text, each run of other characters as one underscore (none at
// either end); "none" for a text without a letter or a digit.
inline std::string RowName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? "none" : name;
}

// The name of a row of command-line words, such as "--from cp852": from_cp852.
inline std::string RowName(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    return RowName(text);
}

}  // namespace velmora::testing
