// A run that takes each file's own table ("Prepoznaj za svaku datoteku" as the old table): the
// job of one file, what its rows say, and the plan the run ends with (how many files of each
// table were found, and what became of them).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"
#include "text/detect.h"

namespace velmora {

// True for the old table of such a run.
inline bool TakesOwnTable(std::string_view old_table_name) {
    return old_table_name == table_names::kOwnTable;
}

// The job of such a run into the new table: whole pages where "Pravi UTF-8" is on either side,
// or with whole_page (two code pages). Nothing when the new table is unknown.
std::optional<OwnTableJob> OwnJobInto(std::string_view new_table_name, const CustomTables& custom,
                                      bool whole_page);

// What became of each group of files, for the plan's rows.
class OwnTablePlan {
  public:
    // One file, as the choice settled it.
    void Add(const OwnTableChoice& choice);
    // A file whose choice was settled (Add) but which then kept its bytes after all (a page the
    // new code page cannot hold, a file another program changed): counted as left.
    void Unadd(const OwnTableChoice& choice);
    bool empty() const { return groups_.empty(); }
    // The rows the run ends with, in the order the tables were first found: a check run's in
    // the conditional ("pretvorilo bi se"), a real run's in the past.
    std::vector<std::string> Rows(bool dry_run) const;

  private:
    struct Counts {
        long long converted = 0;
        long long already_new = 0;
        long long no_letters = 0;
        long long unsure = 0;
        long long mixed = 0;
        long long kept = 0;  // settled, then kept its bytes after all
        long long total() const {
            return converted + already_new + no_letters + unsure + mixed + kept;
        }
    };
    static std::string GroupOf(const OwnTableChoice& choice);
    static long long& Slot(Counts& counts, OwnVerdict verdict);
    std::vector<std::string> order_;
    std::map<std::string, Counts> groups_;
};

namespace run_texts {

// "1 datoteka", "3 datoteke", "12 datoteka", "22 datoteke".
std::string FileCount(long long count);

// The row of a file such a run converted or kept: its row as any run gives it, and where its
// table was found ("iz tablice MS DOS CP-852", "već u tablici Pravi UTF-8", "bez slova").
std::string OwnFileRow(const std::string& path, long long length, const OwnTableChoice& choice);
// A check run's row: what the conversion would replace, and the table.
std::string OwnCheckRow(const std::string& path, long long length, long long letters,
                        long long texts, bool unchanged, const OwnTableChoice& choice);
// A file the run leaves as it was: its letters unsure, or mixed.
std::string OwnLeftRow(const std::string& path, const OwnTableChoice& choice);
// The row after the files of a run that left some for that reason.
std::string OwnLeftCountRow(long long count);

// A folder's server settings that name an encoding for its pages other than the new one: the
// settings file is not changed, and the pages would still be served as that encoding.
std::string ServerCharsetRow(const std::string& settings_path, const std::string& directive,
                             const std::string& charset, std::size_t line,
                             const std::string& new_name);

// A page that a run into "Unicode UTF-8" leaves with bytes from 0x80 up under a UTF-8
// declaration (that table writes the ten letters as references and keeps every other byte).
std::string FalseUtf8Row(const std::string& path);
// The row after the files of a run that left such pages.
std::string FalseUtf8CountRow(long long count);

}  // namespace run_texts

}  // namespace velmora
