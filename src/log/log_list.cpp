#include "log/log_list.h"

#include <algorithm>
#include <string_view>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/rewrite.h"
#include "tables/codepage.h"

namespace velmora {

namespace {

constexpr std::string_view kSizeSeparator = " - ";

}  // namespace

void LogList::Append(std::string row) {
    if (size() >= kMaxLogRows) {
        ++first_;  // the oldest row is dropped
        ++dropped_;
        if (first_ >= kMaxLogRows)
            Compact();
    }
    rows_.push_back({std::move(row), false});
}

void LogList::Compact() {
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
}

std::size_t LogList::SelectedCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin() + static_cast<std::ptrdiff_t>(first_), rows_.end(),
                      [](const LogRow& row) { return row.selected; }));
}

void LogList::Delete(bool only_selected) {
    if (!only_selected) {
        rows_.clear();
        first_ = 0;
        return;
    }
    Compact();
    std::erase_if(rows_, [](const LogRow& row) { return row.selected; });
}

std::string LogList::SaveText(bool only_selected, bool with_size) const {
    return SaveLogText(rows(), only_selected, with_size);
}

std::string DroppedRowsRow(unsigned long long dropped) {
    return "Izostavljeno najstarijih redova: " + std::to_string(dropped) + " (lista drži najviše " +
           std::to_string(kMaxLogRows) + " redova)";
}

std::string LogFileName(const std::string& box_text) {
    if (box_text.find('.') != std::string::npos)
        return box_text;
    return box_text + ".txt";
}

std::string SaveLogText(std::span<const LogRow> rows, bool only_selected, bool with_size) {
    const bool any_selected =
        std::any_of(rows.begin(), rows.end(), [](const LogRow& row) { return row.selected; });
    const bool selected_only = only_selected && any_selected;
    std::string utf8;
    for (const LogRow& row : rows) {
        if (selected_only && !row.selected)
            continue;
        std::string_view text = row.text;
        if (!with_size) {
            const std::size_t cut = text.find(kSizeSeparator);
            if (cut != std::string_view::npos)
                text = text.substr(0, cut);
        }
        utf8.append(text);
        utf8.append("\r\n");
    }
    return Utf8ToCp1250(utf8);
}

void SaveLogFile(const std::string& path, std::span<const LogRow> rows, bool only_selected,
                 bool with_size) {
    const std::string bytes = SaveLogText(rows, only_selected, with_size);
    try {
        WriteFileAtomically(path, bytes);
    } catch (const PlatformError& error) {
        throw PlatformError(error.number(), "Log datoteka '" + ShownPath(path) +
                                                "' nije spremljena. " + error.description());
    }
}

}  // namespace velmora
