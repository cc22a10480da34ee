// The table file reader's rules written out line by line, for the fuzz target and the
// end-to-end tests: lines end at CR LF, a lone CR or a lone LF, markers are compared at the
// start of a line, checks 1 to 11 run in their order. Values of the simple form chr(digits)
// are decoded here; any other value holding "chr(" is decoded by DecodeTableValue, whose own
// rules its unit tests check.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform_error.h"
#include "tables/chr_value.h"
#include "tables/code_table.h"

namespace velmora::fuzz {

struct TableFileOutcome {
    velmora::CustomTables custom;
    std::vector<std::string> names;
    int error = 0;
};

inline std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current += bytes[i];
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

inline bool Begins(const std::string& line, std::string_view marker) {
    return line.size() >= marker.size() && line.compare(0, marker.size(), marker) == 0;
}

inline bool ContainsChrMarker(std::string_view value) {
    for (std::size_t i = 0; i + 4 <= value.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) == 'c' &&
            std::tolower(static_cast<unsigned char>(value[i + 1])) == 'h' &&
            std::tolower(static_cast<unsigned char>(value[i + 2])) == 'r' && value[i + 3] == '(')
            return true;
    }
    return false;
}

// Throws PlatformError like the reader.
inline std::string Decode(const std::string& value) {
    if (!ContainsChrMarker(value))
        return value;
    // chr(d), chr(dd) or chr(ddd) in any letter case: the byte of that decimal number.
    if (value.size() >= 6 && value.size() <= 8 && ContainsChrMarker(value.substr(0, 4)) &&
        value.back() == ')') {
        const std::string digits = value.substr(4, value.size() - 5);
        bool all_digits = true;
        for (char c : digits)
            all_digits = all_digits && c >= '0' && c <= '9';
        if (all_digits) {
            const int number = std::atoi(digits.c_str());
            if (number > 255)
                throw velmora::PlatformError(velmora::kErrInvalidArgument, value);
            return std::string(1, static_cast<char>(number));
        }
    }
    return velmora::DecodeTableValue(value);
}

// 1-based position of the separator's first occurrence, 0 when not found.
inline std::size_t Find(const std::string& line, const std::string& separator) {
    if (separator.empty())
        return line.empty() ? 0 : 1;
    const std::size_t at = line.find(separator);
    return at == std::string::npos ? 0 : at + 1;
}

inline TableFileOutcome ReferenceRead(std::string_view bytes) {
    TableFileOutcome out;
    velmora::CustomTables& c = out.custom;
    c.table1 = {std::string()};
    c.table2 = {std::string()};
    c.loaded = true;
    std::string separator;
    enum { kNothing, kNames, kFirst, kSecond } expect = kNothing;
    bool started = false;
    try {
        for (const std::string& line : Lines(bytes)) {
            if (Begins(line, "(set1)"))
                separator = line.size() > 6 ? line.substr(6, 1) : std::string();
            if (Begins(line, "___Imena")) {
                expect = kNames;
                continue;
            }
            if (expect == kNames) {
                if (std::size_t p = Find(line, separator)) {
                    c.name1 = line.substr(0, p - 1);
                    c.name2 = line.substr(p);
                    out.names.push_back(c.name1);
                    out.names.push_back(c.name2);
                } else {
                    c.name1 = c.name2 = line;
                    out.names.push_back(line);
                }
                expect = kNothing;
            }
            if (Begins(line, "___PrviSet")) {
                expect = kFirst;
                continue;
            }
            if (expect == kFirst) {
                c.table1[0] = line;
                expect = kNothing;
            }
            if (Begins(line, "___DrugiSet")) {
                expect = kSecond;
                continue;
            }
            if (expect == kSecond) {
                c.table2[0] = line;
                expect = kNothing;
            }
            if (Begins(line, "___Start")) {
                started = true;
                continue;
            }
            if (Begins(line, "___Kraj"))
                break;
            if (!started)
                continue;
            if (c.count == 32767)
                throw velmora::PlatformError(velmora::kErrOverflow, "32768th entry");
            std::string first;
            std::string second;
            if (std::size_t p = Find(line, separator)) {
                first = Decode(line.substr(0, p - 1));
                second = Decode(line.substr(p));
            } else {
                first = second = Decode(line);
            }
            ++c.count;
            c.table1.push_back(first);
            c.table2.push_back(second);
        }
    } catch (const velmora::PlatformError& error) {
        out.error = error.number();
    }
    return out;
}

}  // namespace velmora::fuzz
