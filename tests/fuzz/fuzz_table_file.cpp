// ReadTableFile on any bytes: a PlatformError with a clear description or a consistent table,
// never a crash or a hang, and the same custom state as the reader's rules written out line by
// line here (lines end at CR LF or a lone CR, markers compared at the start of a line, checks 1
// to 11 in their order). Values of the simple form chr(digits) are decoded here; any other
// value holding "chr(" is decoded by DecodeTableValue, whose own rules its unit tests check.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tables/chr_value.h"
#include "tables/code_table.h"
#include "tables/platform_error.h"
#include "tables/table_file.h"

namespace {

struct Outcome {
    velmora::CustomTables custom;
    std::vector<std::string> names;
    int error = 0;
};

std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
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

bool Begins(const std::string& line, std::string_view marker) {
    return line.size() >= marker.size() && line.compare(0, marker.size(), marker) == 0;
}

bool ContainsChrMarker(std::string_view value) {
    for (std::size_t i = 0; i + 4 <= value.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) == 'c' &&
            std::tolower(static_cast<unsigned char>(value[i + 1])) == 'h' &&
            std::tolower(static_cast<unsigned char>(value[i + 2])) == 'r' && value[i + 3] == '(')
            return true;
    }
    return false;
}

// Throws PlatformError like the reader.
std::string Decode(const std::string& value) {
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
std::size_t Find(const std::string& line, const std::string& separator) {
    if (separator.empty())
        return line.empty() ? 0 : 1;
    const std::size_t at = line.find(separator);
    return at == std::string::npos ? 0 : at + 1;
}

Outcome ReferenceRead(std::string_view bytes) {
    Outcome out;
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

const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlm-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static std::string folder = pattern;
        std::atexit([] {
            std::remove((folder + "/vlm.cfg").c_str());
            ::rmdir(folder.c_str());
        });
        return pattern + "/vlm.cfg";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = ScratchPath();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file != nullptr, "scratch file");
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "write");
        FUZZ_CHECK(std::fclose(file) == 0, "close");
    }

    Outcome got;
    try {
        got.names = velmora::ReadTableFile(path, got.custom).selector_names;
    } catch (const velmora::PlatformError& error) {
        got.error = error.number();
        FUZZ_CHECK(!error.description().empty(), "an error comes with a description");
    }
    const Outcome expected = ReferenceRead(bytes);
    if (got.error != expected.error) {
        std::fprintf(stderr, "error %d, expected %d\n", got.error, expected.error);
    }
    FUZZ_CHECK(got.error == expected.error, "the same error as the reference");
    if (got.error != 0)
        return 0;

    const velmora::CustomTables& c = got.custom;
    FUZZ_CHECK(c.loaded, "an opened table file marks the tables loaded");
    FUZZ_CHECK(c.count >= 0, "CustomCount is never negative");
    FUZZ_CHECK(c.table1.size() == static_cast<std::size_t>(c.count) + 1 &&
                   c.table2.size() == static_cast<std::size_t>(c.count) + 1,
               "both tables hold entries 0 to CustomCount");
    FUZZ_CHECK(c.count == expected.custom.count, "CustomCount as the reference");
    FUZZ_CHECK(c.table1 == expected.custom.table1, "CustomTable1 as the reference");
    FUZZ_CHECK(c.table2 == expected.custom.table2, "CustomTable2 as the reference");
    FUZZ_CHECK(c.name1 == expected.custom.name1 && c.name2 == expected.custom.name2,
               "the names as the reference");
    FUZZ_CHECK(got.names == expected.names, "the selector names as the reference");
    return 0;
}
