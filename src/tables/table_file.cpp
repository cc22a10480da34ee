#include "tables/table_file.h"

#include <cstdint>
#include <string_view>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/file_read.h"
#include "tables/chr_value.h"

namespace velmora {
namespace {

// Lines of the table file: a line ends at CR LF, at a lone CR or at a lone LF, so that a file
// written on DOS, on an old Mac or on Linux reads the same; a CR LF pair is one line end. A line
// end at the very end of the text starts no further line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
        } else {
            line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
        }
        ++number_;
        return true;
    }
    long long number() const { return number_; }  // 1-based number of the last line read

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    long long number_ = 0;
};

bool BeginsWith(std::string_view line, std::string_view marker) {
    return line.substr(0, marker.size()) == marker;
}

// The 1-based position of the separator's first occurrence, or 0 when it is not found. An
// empty separator is found at position 1 of every non-empty line.
std::size_t FindSeparator(std::string_view line, std::string_view separator) {
    if (separator.empty())
        return line.empty() ? 0 : 1;
    std::size_t at = line.find(separator);
    return at == std::string_view::npos ? 0 : at + 1;
}

// The text after a separator found at 1-based position p: the last (length − p) characters.
std::string_view AfterSeparator(std::string_view line, std::size_t p) {
    return line.substr(p);
}

constexpr std::int16_t kMaxCustomCount = 32767;

enum class Expect { kNone, kNames, kFirstHeader, kSecondHeader };

std::string WhereInFile(const std::string& path, long long line_number) {
    return " (" + ShownPath(path) + ", redak " + std::to_string(line_number) + ")";
}

}  // namespace

TableFileResult ReadTableFile(const std::string& path, CustomTables& custom) {
    custom = CustomTables{};  // CustomCount 0, no tables, no names
    const std::string bytes = ReadWholeFile(path);
    custom.table1.assign(1, std::string());
    custom.table2.assign(1, std::string());
    custom.loaded = true;

    TableFileResult result;
    std::string separator;
    Expect expect = Expect::kNone;
    bool entries_started = false;

    LineReader reader(bytes);
    std::string_view line;
    while (reader.Next(line)) {
        // Checks 1, 3, 5 and 7 keep the line for the later checks; 2, 4, 6, 8 and 9 consume it.
        if (BeginsWith(line, "(set1)"))
            separator = std::string(line.substr(6, 1));
        if (BeginsWith(line, "___Imena")) {
            expect = Expect::kNames;
            continue;
        }
        if (expect == Expect::kNames) {
            if (std::size_t p = FindSeparator(line, separator); p != 0) {
                custom.name1 = std::string(line.substr(0, p - 1));
                custom.name2 = std::string(AfterSeparator(line, p));
                result.selector_names.push_back(custom.name1);
                result.selector_names.push_back(custom.name2);
            } else {
                custom.name1 = custom.name2 = std::string(line);
                result.selector_names.push_back(custom.name1);
            }
            expect = Expect::kNone;
        }
        if (BeginsWith(line, "___PrviSet")) {
            expect = Expect::kFirstHeader;
            continue;
        }
        if (expect == Expect::kFirstHeader) {
            custom.table1[0] = std::string(line);
            expect = Expect::kNone;
        }
        if (BeginsWith(line, "___DrugiSet")) {
            expect = Expect::kSecondHeader;
            continue;
        }
        if (expect == Expect::kSecondHeader) {
            custom.table2[0] = std::string(line);
            expect = Expect::kNone;
        }
        if (BeginsWith(line, "___Start")) {
            entries_started = true;
            continue;
        }
        if (BeginsWith(line, "___Kraj"))
            break;
        if (!entries_started)
            continue;

        if (custom.count == kMaxCustomCount) {
            throw PlatformError(kErrOverflow,
                                "Preljev: datoteka ima više od " + std::to_string(kMaxCustomCount) +
                                    " redaka s unosima" + WhereInFile(path, reader.number()));
        }
        std::string entry1;
        std::string entry2;
        try {
            if (std::size_t p = FindSeparator(line, separator); p != 0) {
                entry1 = DecodeTableValue(line.substr(0, p - 1));
                entry2 = DecodeTableValue(AfterSeparator(line, p));
            } else {
                entry1 = DecodeTableValue(line);
                entry2 = entry1;
            }
        } catch (const PlatformError& error) {
            throw PlatformError(error.number(),
                                error.description() + WhereInFile(path, reader.number()));
        }
        ++custom.count;
        custom.table1.push_back(std::move(entry1));
        custom.table2.push_back(std::move(entry2));
    }
    return result;
}

std::string StartupLogLine(const std::string& date_time) {
    return "Velmora    " + date_time;
}

}  // namespace velmora
