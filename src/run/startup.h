// Start-up as the window and vlm both take it: the built-in tables with the default selection,
// then the table file vlm.cfg with its custom tables and the start-up line of the log. How its
// outcome is shown (boxes, lines on standard error) is left to each of them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tables/code_table.h"
#include "tables/selection.h"

namespace velmora {

// What start-up leaves to be shown. The tables themselves go into the TableState that the
// caller keeps for its runs.
struct Startup {
    std::vector<std::string> old_names;     // the items of cmbOldCP: built-in, then custom
    std::vector<std::string> new_names;     // the items of cmbNewCP: built-in, then custom
    std::vector<std::string> custom_names;  // the table file's names, on both sides alike
    std::string old_selected;               // the selected item of cmbOldCP
    std::string new_selected;               // and that of cmbNewCP
    DefaultSelection defaults;              // the previews and box texts of that selection
    std::optional<std::string> log_row;     // the start-up line, once the table file was read
    bool table_file_missing = false;        // no vlm.cfg: the built-in tables only
    std::filesystem::path table_file;       // the table file read, once one was
};

// Where start-up looks for the table file.
struct TableFilePlaces {
    // vlm --config: this file alone; that it does not exist is an error like any other.
    std::optional<std::filesystem::path> given;
    std::filesystem::path folder;  // vlm.cfg here first (empty: the current directory)
    // Then this one, when the folder has none: the user's own (UserTableFile).
    std::optional<std::filesystem::path> user_file;
};

// The user's table file, $XDG_CONFIG_HOME/velmora/vlm.cfg, from the values of XDG_CONFIG_HOME
// and HOME (null when unset): an empty or relative XDG_CONFIG_HOME counts as unset and gives
// HOME/.config; nothing without either.
std::optional<std::filesystem::path> UserTableFile(const char* xdg_config_home, const char* home);

// The date and time of the start-up line, as the caller renders them.
using DateTimeText = std::function<std::string()>;

// The first step: the built-in names of both selectors and the default selection, which fills
// the working tables. search_replace_on is the state of chkSRhide.
Startup StartWithBuiltinTables(TableState& tables, bool search_replace_on);

// The second step: vlm.cfg in folder (empty: the current directory) into tables.custom.
// When it is read, its names follow the built-in ones on both sides and the start-up line holds
// date_time(); when it does not exist, table_file_missing is set and nothing else changes. Any
// other failure throws, a PlatformError with its description or another std::exception, and
// start-up cannot go on.
void ReadStartupTableFile(Startup& startup, TableState& tables, const std::filesystem::path& folder,
                          const DateTimeText& date_time);

// The second step over the places: the given file, or the folder's vlm.cfg and then the
// user's. table_file_missing is set only when neither of those exists.
void ReadStartupTableFileAt(Startup& startup, TableState& tables, const TableFilePlaces& places,
                            const DateTimeText& date_time);

// Both steps, one after the other.
Startup StartUp(TableState& tables, bool search_replace_on, const std::filesystem::path& folder,
                const DateTimeText& date_time);
Startup StartUpAt(TableState& tables, bool search_replace_on, const TableFilePlaces& places,
                  const DateTimeText& date_time);

}  // namespace velmora
