// The custom table file vlm.cfg: two named tables with headers and any number of entries.
#pragma once

#include <string>
#include <vector>

#include "tables/code_table.h"

namespace velmora {

inline constexpr const char* kTableFileName = "vlm.cfg";
inline constexpr const char* kMissingTableFileMessage =
    "Datoteka 'vlm.cfg' ne postoji. Program ce normalno raditi, ali nece biti ucitan Custom set!";

struct TableFileResult {
    // Names to append to each selector after the built-in names, in order (the same list for
    // cmbOldCP and cmbNewCP; a names line appended twice shows twice).
    std::vector<std::string> selector_names;
};

// Reads the table file (path, normally "vlm.cfg" in the current directory) into custom.
// custom.count becomes 0 first; when the file opens, both tables are reset to one empty entry
// and custom.loaded becomes true. Throws PlatformError: 53 when the file does not exist (custom
// is then left without tables), and any other error (not readable, a number outside 0 to 255,
// a 32768th entry line) with a clear description.
TableFileResult ReadTableFile(const std::string& path, CustomTables& custom);

// The start-up log line: "Velmora    " followed by the date and time as the host renders them.
std::string StartupLogLine(const std::string& date_time);

}  // namespace velmora
