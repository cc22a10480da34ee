// The values of the main window that a run reads, at the moments the run logic gives.
#pragma once

#include <string>

namespace velmora {

// The suffix of the backups that chkBackup and a bare vlm --backup keep.
inline constexpr const char* kDefaultBackupSuffix = ".bak";

struct RunOptions {
    bool convert_letters = true;      // chkCPhide checked
    bool search_replace = true;       // chkSRhide checked
    bool search_box_shown = true;     // chkSRhide visible (hidden in tag mode)
    bool case_sensitive = false;      // chkCase checked
    bool strip_tags = false;          // chkTag checked
    bool include_subfolders = false;  // chkSubfolder checked
    std::string mask = "*.htm";       // text of cmbMaska (file-system text, UTF-8)
    std::string old_table_name;       // text of cmbOldCP (8-bit, Windows-1250)
    std::string new_table_name;       // text of cmbNewCP (8-bit)
    std::string search_text;          // text of txtSearch (8-bit)
    std::string replace_text;         // text of txtReplace (8-bit)
    std::string start_folder;         // the folder open in dirList (file-system path)
    // Between two code pages, the whole page rather than the ten letters (chkWholePage, vlm
    // --whole-page): every character the new page has becomes its byte, one it lacks a
    // reference in an HTML page. Read at each folder's start, as the tables are.
    bool whole_page = false;
    // A check run (cmdCheck, vlm -n): the whole run with its questions, rows and counters, and
    // nothing written. Read once, when the run starts.
    bool dry_run = false;
    // A file whose letters the detection finds surely in another table than the old one (or in
    // UTF-8) is left as it was, with its row, rather than converted a second time
    // (chkTableCheck, on unless vlm --no-table-check). Read once, when the run starts.
    bool table_check = false;
    // Not empty: each rewritten file's old bytes stay beside it under its name with this added
    // (chkBackup, vlm --backup). Read once, when the run starts.
    std::string backup_suffix;
};

// What a run is, from the options read at its start and fixed for the whole run: a check run that
// writes nothing, the backups' suffix (none in a check run), the table check.
struct RunSettings {
    bool dry_run = false;
    std::string backup_suffix;
    bool table_check = false;

    static RunSettings At(const RunOptions& options) {
        return {options.dry_run, options.dry_run ? std::string() : options.backup_suffix,
                options.table_check};
    }
};

}  // namespace velmora
