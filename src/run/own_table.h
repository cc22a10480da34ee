// A run that takes each file's own table ("Prepoznaj za svaku datoteku" as the old table): the
// job of one file, what its rows say, and the plan the run ends with (how many files of each
// table were found, and what became of them).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/folder_ref.h"
#include "run/piece_conversion.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/detect.h"
#include "text/page_job.h"

namespace velmora {

// True for the old table of such a run.
inline bool TakesOwnTable(std::string_view old_table_name) {
    return old_table_name == table_names::kOwnTable;
}

// The job of such a run into the new table: whole pages where "Pravi UTF-8" is on either side,
// or with whole_page (two code pages). Nothing when the new table is unknown.
std::optional<OwnTableJob> OwnJobInto(std::string_view new_table_name, const CustomTables& custom,
                                      bool whole_page);

// The programs of a level that takes each file's own table: one for each old table a file of
// the level is found in, made from the level's options when the first such file comes and kept
// for the level, so that each file is converted exactly as a run from its table would convert
// it. A file already in the new table, or without letters, is given the new table's own
// program, which keeps its bytes as they are (KeepPageJob: its whole page, with no line end
// added, and so its inode where nothing else moves). Each program moves the declarations of its
// files to the new table's name (DeclaredNameOf). Safe to call from the threads that prepare
// files ahead.
class OwnTablePrograms {
  public:
    struct Level {
        // The plan's inputs as the level read them; the old table's name is each file's own.
        PlanInputs plan;
        // Entry 0 of the old side: the search text (empty while the search box is hidden).
        std::string search_text;
        std::string new_table;
        bool whole_page = false;  // the whole-page mode
    };
    // to: the level's copy of the new working table (entry 0, the replacement, set); it and
    // custom outlive this.
    OwnTablePrograms(Level level, const CodeTable& to, const CustomTables& custom);
    OwnTablePrograms(const OwnTablePrograms&) = delete;
    OwnTablePrograms& operator=(const OwnTablePrograms&) = delete;

    // The job each file's table is chosen for (OwnTableJob).
    const OwnTableJob& job() const { return job_; }
    // The program of the files kept as they are (in the new table, or without letters).
    LevelProgram& Keeping() { return *For(OwnTableChoice{OwnVerdict::kNoLetters, {}, {}, {}}); }

    // The program of a file with this choice (kConvert, kAlreadyNew, kNoLetters), or null: for
    // a file unsure or mixed, and where its table and the new one do not fit the plan (refusal
    // then says why, as the run's box would).
    LevelProgram* For(const OwnTableChoice& choice, std::string* refusal = nullptr);
    // A check run's look for the bytes the ten-letter pass from that file's table would leave
    // misread (MisreadCheck), or null.
    const MisreadCheck* MisreadFor(const OwnTableChoice& choice);

  private:
    struct Entry {
        CodeTable from;
        ConversionPlan plan;
        std::optional<std::string> refusal;
        std::unique_ptr<LevelProgram> program;
        std::optional<MisreadCheck> misread;
    };
    Entry& EntryFor(const OwnTableChoice& choice);

    Level level_;
    const CodeTable& to_;
    const CustomTables& custom_;
    OwnTableJob job_;
    std::optional<std::string> declared_name_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Entry>> entries_;
};

// What became of each group of files, for the plan's rows.
class OwnTablePlan {
  public:
    // One file, as the choice settled it.
    void Add(const OwnTableChoice& choice);
    // A file whose choice was settled (Add) but which then kept its bytes after all (a page the
    // new code page cannot hold, a file another program changed): counted as left.
    void Unadd(const OwnTableChoice& choice);
    // A file added (Add) that will be added again (judged once more, read whole).
    void Remove(const OwnTableChoice& choice);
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

// The rows of a folder's server settings (.htaccess, held in folder, at folder_path) for each
// charset they name for its pages other than new_name (in any spelling of it); none where the
// folder has no such file, or it cannot be read. Reads only an ordinary file, of a megabyte at
// most.
std::vector<std::string> ServerSettingsRows(const FolderRef& folder, const std::string& folder_path,
                                            const std::string& new_name);

namespace run_texts {

// "1 datoteka", "3 datoteke", "12 datoteka", "22 datoteke".
std::string FileCount(long long count);

// The row of a file such a run converted or kept: its row as any run gives it, and where its
// table was found ("iz tablice MS DOS CP-852", "već u tablici Pravi UTF-8", "bez slova").
std::string OwnFileRow(const std::string& path, long long length, const OwnTableChoice& choice);
// What a file's row adds after its size: " - " and where its table was found.
std::string OwnFileNote(const OwnTableChoice& choice);
// A check run's row: what the conversion would replace, and the table.
std::string OwnCheckRow(const std::string& path, long long length, long long letters,
                        long long texts, bool unchanged, const OwnTableChoice& choice);
// A file the run leaves as it was: its letters unsure, or mixed.
std::string OwnLeftRow(const std::string& path, const OwnTableChoice& choice);
// A file the run leaves as it was because its table and the new one do not fit the plan.
std::string OwnRefusedRow(const std::string& path, const OwnTableChoice& choice,
                          const std::string& refusal);
// The row after the files of a run that left some for those reasons.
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
