#include "run/startup.h"

#include "base/platform_error.h"
#include "tables/table_file.h"

namespace velmora {

Startup StartWithBuiltinTables(TableState& tables, bool search_replace_on) {
    Startup startup;
    startup.old_names = OldSelectorNames();
    startup.new_names = NewSelectorNames();
    startup.defaults = SelectDefaultTables(tables, search_replace_on);
    startup.old_selected = std::string(table_names::kWindows1250);
    startup.new_selected = std::string(table_names::kIso88592);
    return startup;
}

void ReadStartupTableFile(Startup& startup, TableState& tables, const std::filesystem::path& folder,
                          const DateTimeText& date_time) {
    TableFileResult file;
    try {
        file = ReadTableFile((folder / kTableFileName).string(), tables.custom);
    } catch (const PlatformError& error) {
        if (error.number() != kErrFileNotFound)
            throw;
        startup.table_file_missing = true;  // optional: no custom names, no start-up line
        return;
    }
    startup.custom_names = file.selector_names;
    startup.old_names.insert(startup.old_names.end(), file.selector_names.begin(),
                             file.selector_names.end());
    startup.new_names.insert(startup.new_names.end(), file.selector_names.begin(),
                             file.selector_names.end());
    startup.log_row = StartupLogLine(date_time());
}

Startup StartUp(TableState& tables, bool search_replace_on, const std::filesystem::path& folder,
                const DateTimeText& date_time) {
    Startup startup = StartWithBuiltinTables(tables, search_replace_on);
    ReadStartupTableFile(startup, tables, folder, date_time);
    return startup;
}

}  // namespace velmora
