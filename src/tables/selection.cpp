#include "tables/selection.h"

#include <algorithm>
#include <cstddef>

#include "tables/codepage.h"

namespace velmora {
namespace {

// A name counts as custom when it equals CustomName1 or CustomName2 of a table file that has
// been read; before that the names are empty and no selector item refers to them.
bool IsCustomName(const CustomTables& custom, std::string_view name) {
    return custom.loaded && (name == custom.name2 || name == custom.name1);
}

// Entries 1 to last of the table run together, never past the table's own last entry.
std::string JoinEntries(const CodeTable& table, std::size_t last) {
    std::string text;
    std::size_t end = std::min(last, table.empty() ? 0 : table.size() - 1);
    for (std::size_t i = 1; i <= end; ++i)
        text += table[i];
    return text;
}

std::string BoxText(const CodeTable& table, bool search_replace_on) {
    return search_replace_on && !table.empty() ? table[0] : std::string();
}

// The working table becomes a copy of the named table; a name that stands for none leaves it
// as it was.
void CopyNamedTable(const TableState& state, std::string_view name, CodeTable& working) {
    if (const CodeTable* table = FindCodeTable(name, state.custom))
        working = *table;
}

constexpr std::size_t kBuiltinLastEntry = 10;

// The previews show 8-bit text through Windows-1250: the UTF-8 bytes of "Pravi UTF-8" are
// shown as the letters they are.
std::string PreviewOf(std::string_view name, std::string letters) {
    if (name == table_names::kRealUtf8)
        return Utf8ToCp1250(letters);
    return letters;
}

}  // namespace

SelectionView SelectOldTable(TableState& state, std::string_view name, bool search_replace_on) {
    if (name == table_names::kOwnTable) {
        // No letters of its own: each file's come from its table, and its declarations move
        // whatever they name, so there is no search text either.
        state.from_table = CodeTable{""};
        return {kOwnTablePreview, ""};
    }
    CopyNamedTable(state, name, state.from_table);
    SelectionView view;
    view.preview = PreviewOf(name, JoinEntries(state.from_table, kBuiltinLastEntry));
    if (IsCustomName(state.custom, name))
        view.preview += "...";
    view.box_text = BoxText(state.from_table, search_replace_on);
    return view;
}

SelectionView SelectNewTable(TableState& state, std::string_view name, bool search_replace_on) {
    CopyNamedTable(state, name, state.to_table);
    SelectionView view;
    std::size_t last = kBuiltinLastEntry;
    if (IsCustomName(state.custom, name))
        last = static_cast<std::size_t>(std::max<int>(state.custom.count, 0));
    view.preview = PreviewOf(name, JoinEntries(state.to_table, last));
    view.box_text = BoxText(state.to_table, search_replace_on);
    return view;
}

DefaultSelection SelectDefaultTables(TableState& state, bool search_replace_on) {
    DefaultSelection selection;
    selection.old_view = SelectOldTable(state, table_names::kWindows1250, search_replace_on);
    selection.search_text = kDefaultSearchText;
    selection.new_view = SelectNewTable(state, table_names::kIso88592, search_replace_on);
    selection.replace_text = kDefaultReplaceText;
    return selection;
}

void SetSearchEntries(TableState& state, const std::string& search, const std::string& replace) {
    if (state.from_table.empty())
        state.from_table.resize(1);
    if (state.to_table.empty())
        state.to_table.resize(1);
    state.from_table[0] = search;
    state.to_table[0] = replace;
}

}  // namespace velmora
