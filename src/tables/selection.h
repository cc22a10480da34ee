// Choosing the old and the new table: the working table, the preview and the box text.
#pragma once

#include <string>
#include <string_view>

#include "tables/code_table.h"

namespace velmora {

struct SelectionView {
    std::string preview;   // caption (and tooltip) of lblPreview, 8-bit
    std::string box_text;  // the new text of txtSearch / txtReplace, 8-bit
};

// The cmbOldCP Click handler: FromTable becomes a copy of the named table (unchanged when the
// name stands for none); the preview holds entries 1 to 10 at most, followed by "..." for a
// custom name; the box text is entry 0 when search and replace is on, else empty.
// The item that takes each file's own table (table_names::kOwnTable) leaves FromTable with an
// empty entry 0 alone, previews kOwnTablePreview and empties the box.
SelectionView SelectOldTable(TableState& state, std::string_view name, bool search_replace_on);

// The cmbNewCP Click handler: the same for ToTable; a custom name previews up to CustomCount
// entries, any other up to 10, never past the table's last entry, and no "...".
SelectionView SelectNewTable(TableState& state, std::string_view name, bool search_replace_on);

inline constexpr const char* kOwnTablePreview = "iz svoje tablice";

// The default texts that start-up puts into the boxes after the default selection.
inline constexpr const char* kDefaultSearchText = "charset=windows-1250";
inline constexpr const char* kDefaultReplaceText = "charset=ISO-8859-2";

struct DefaultSelection {
    SelectionView old_view;
    SelectionView new_view;
    std::string search_text;   // "charset=windows-1250"
    std::string replace_text;  // "charset=ISO-8859-2"
};

// SelectDefaultTables: "Windows CP-1250" old and "ISO 8859-2" new, then the explicit box texts.
DefaultSelection SelectDefaultTables(TableState& state, bool search_replace_on);

// The walk's overwrite of entry 0 of both working tables, once for every folder: the search text
// (empty while the search box is hidden) and the replacement text. A table with no entry yet
// gets one. Nothing of it reaches the built-in or the custom tables.
void SetSearchEntries(TableState& state, const std::string& search, const std::string& replace);

}  // namespace velmora
