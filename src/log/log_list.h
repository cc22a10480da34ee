// The log list: the record of the work done since the program started. Other parts only append
// rows; the log window shows them, deletes rows and saves rows to a text file.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// Row numbers are 16-bit: the list never holds more rows than this. Appending to a full list
// drops its oldest row, so the newest work is always on record.
inline constexpr std::size_t kMaxLogRows = 32767;

// One row per line, UTF-8 (8-bit texts decoded through Windows-1250, paths as ShownPath shows
// them: a control byte or a byte outside valid UTF-8 in a name reads \xHH).
struct LogRow {
    std::string text;
    bool selected = false;
};

class LogList {
  public:
    void Append(std::string row);
    std::span<const LogRow> rows() const { return std::span<const LogRow>(rows_).subspan(first_); }
    std::size_t size() const { return rows_.size() - first_; }
    // The oldest rows dropped so far to keep the list at kMaxLogRows.
    unsigned long long dropped() const { return dropped_; }
    void SetSelected(std::size_t index, bool selected) {
        rows_.at(first_ + index).selected = selected;
    }
    std::size_t SelectedCount() const;

    // cmdObrisi: with only_selected (chkLog checked) the selected rows, otherwise all rows.
    void Delete(bool only_selected);

    // The text saving writes for the rows: see SaveLogText.
    std::string SaveText(bool only_selected, bool with_size) const;

  private:
    // Compacts the storage so that rows_ holds exactly the rows of the list.
    void Compact();

    // The rows of the list are rows_[first_] onwards; dropped rows are removed from the front
    // of the storage in one step once as many have gathered as the list holds, so that
    // appending to a full list takes constant time on average.
    std::vector<LogRow> rows_;
    std::size_t first_ = 0;
    unsigned long long dropped_ = 0;
};

// The first row of a log list that has dropped its oldest rows to keep to kMaxLogRows (the
// window's): how many are not there.
std::string DroppedRowsRow(unsigned long long dropped);

// The name the save uses: ".txt" appended when the name holds no "." anywhere.
std::string LogFileName(const std::string& box_text);

// The bytes of a saved log: every written row followed by CR LF, in Windows-1250. A row is
// written when only_selected (chkLog) is off, when no row is selected, or when it is selected.
// Without with_size (chkByte) a row is cut before its first " - ".
std::string SaveLogText(std::span<const LogRow> rows, bool only_selected, bool with_size);

// Writes the saved log to the file (a relative name against the current directory), atomically.
// Throws PlatformError with a clear description when it cannot be written.
void SaveLogFile(const std::string& path, std::span<const LogRow> rows, bool only_selected,
                 bool with_size);

}  // namespace velmora
