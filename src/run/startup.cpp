/*
 * Fills a Startup in two steps: the built-in names and the default selection, then at most one
 * table file, whose names are appended to both selector lists. StartUpAt and StartUp keep that
 * order, so custom names follow the built-in ones. The places are tried in turn through ReadOne,
 * whose false means that the file does not exist; other failures leave as exceptions.
 */
#include "run/startup.h"

#include "base/platform_error.h"
#include "tables/table_file.h"

namespace velmora {

Startup StartWithBuiltinTables(TableState& tables, bool search_replace_on) {
    Startup startup;
    startup.old_names = OldSelectorNames();
    // After the tables, before those of the table file: each file's own table.
    startup.old_names.emplace_back(table_names::kOwnTable);
    startup.new_names = NewSelectorNames();
    startup.defaults = SelectDefaultTables(tables, search_replace_on);
    startup.old_selected = std::string(table_names::kWindows1250);
    startup.new_selected = std::string(table_names::kIso88592);
    return startup;
}

namespace {

// Reads the file into the custom tables; false when it does not exist (nothing changed).
bool ReadOne(Startup& startup, TableState& tables, const std::filesystem::path& path,
             const DateTimeText& date_time, bool may_be_missing) {
    TableFileResult file;
    try {
        file = ReadTableFile(path.string(), tables.custom);
    } catch (const PlatformError& error) {
        // Only a file not found at an optional place is passed over. Any other error with the
        // folder's vlm.cfg is thrown on, so the user's file is not tried in its place.
        if (!may_be_missing || error.number() != kErrFileNotFound)
            throw;
        return false;
    }
    // Startup is changed only from here on, once the read has succeeded, so a missing file leaves
    // its lists and log_row as they were.
    startup.table_file = path;
    startup.custom_names = file.selector_names;
    startup.old_names.insert(startup.old_names.end(), file.selector_names.begin(),
                             file.selector_names.end());
    startup.new_names.insert(startup.new_names.end(), file.selector_names.begin(),
                             file.selector_names.end());
    startup.log_row = StartupLogLine(date_time());
    return true;
}

}  // namespace

std::optional<std::filesystem::path> UserTableFile(const char* xdg_config_home, const char* home) {
    std::filesystem::path config;
    // Null is ruled out before the first character is read. "/cfg" is taken, while "cfg" and ""
    // fall through to HOME, which only has to be non-empty.
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/')
        config = xdg_config_home;
    else if (home != nullptr && home[0] != '\0')
        config = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return config / "velmora" / kTableFileName;
}

void ReadStartupTableFileAt(Startup& startup, TableState& tables, const TableFilePlaces& places,
                            const DateTimeText& date_time) {
    if (places.given) {
        // The result can be ignored: with may_be_missing false, ReadOne returns true or throws, so
        // table_file_missing is not set here.
        ReadOne(startup, tables, *places.given, date_time, false);
        return;
    }
    if (ReadOne(startup, tables, places.folder / kTableFileName, date_time, true))
        return;
    if (places.user_file && ReadOne(startup, tables, *places.user_file, date_time, true))
        return;
    startup.table_file_missing = true;  // optional: no custom names, no start-up line
}

void ReadStartupTableFile(Startup& startup, TableState& tables, const std::filesystem::path& folder,
                          const DateTimeText& date_time) {
    ReadStartupTableFileAt(startup, tables, TableFilePlaces{std::nullopt, folder, std::nullopt},
                           date_time);
}

Startup StartUpAt(TableState& tables, bool search_replace_on, const TableFilePlaces& places,
                  const DateTimeText& date_time) {
    Startup startup = StartWithBuiltinTables(tables, search_replace_on);
    ReadStartupTableFileAt(startup, tables, places, date_time);
    return startup;
}

Startup StartUp(TableState& tables, bool search_replace_on, const std::filesystem::path& folder,
                const DateTimeText& date_time) {
    Startup startup = StartWithBuiltinTables(tables, search_replace_on);
    ReadStartupTableFile(startup, tables, folder, date_time);
    return startup;
}

}  // namespace velmora
