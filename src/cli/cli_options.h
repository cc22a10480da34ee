// The command line of vlm: which control of the window each option stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

// The answer to one of the run's questions, given in advance or asked on the terminal.
enum class AnswerPolicy { kAsk, kYes, kNo, kCancel };

struct CliOptions {
    std::optional<std::string> start_folder;  // -C: the folder open in dirList (file-system bytes)
    std::optional<std::string> from;          // -f: cmbOldCP, as typed (UTF-8)
    std::optional<std::string> to;            // -t: cmbNewCP, as typed (UTF-8)
    bool convert_letters = true;              // chkCPhide; --no-letters unchecks it
    // --whole-page: between two code pages, every character of the page (chkWholePage).
    bool whole_page = false;
    std::optional<std::string> search;   // -s: txtSearch, as typed (UTF-8)
    std::optional<std::string> replace;  // -r: txtReplace, as typed (UTF-8)
    bool search_replace = true;          // chkSRhide; --no-search unchecks it
    bool case_sensitive = false;         // chkCase
    bool strip_tags = false;             // chkTag
    bool include_subfolders = false;     // chkSubfolder (-R)
    std::string mask = "*.htm";          // cmbMaska (file-system bytes)
    std::vector<std::string> names;      // the selected rows of filList, in the order given
    // "-" before "--": the standard input is converted to standard output, without rows.
    bool standard_input = false;
    std::optional<AnswerPolicy> read_only;
    std::optional<AnswerPolicy> here_only;
    std::optional<std::string> log_file;
    // --config: the table file read instead of vlm.cfg of the current folder or the user's.
    std::optional<std::string> config_file;
    // --ahead: threads that prepare small files ahead of their turn; none given: the run's
    // default for the processors (DefaultPrepareThreads).
    std::optional<int> ahead;
    bool dry_run = false;  // -n: a check run (cmdCheck), nothing is written
    // chkTableCheck: files whose letters are surely not in the old table are left as they
    // were; --no-table-check unchecks it.
    bool table_check = true;
    // --backup[=SUFFIX]: the old bytes stay under the name with this added (chkBackup).
    std::optional<std::string> backup_suffix;
    bool quiet = false;  // -q: the log rows go to the log list and --log only
    bool list_tables = false;
    // --list-tables=tab: each name on a line of its own after its side and a tab ("stara\tIME",
    // "nova\tIME"), for a script; without it the names alone, old then new.
    bool list_tables_tab = false;
    bool detect = false;  // --detect: report each file's table and change nothing
    bool help = false;
    bool version = false;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // one line, empty when the command line is sound
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Long options take "--opt VALUE" and
// "--opt=VALUE", short ones "-x VALUE" and "-xVALUE"; flags may be bundled ("-Rc"); options and
// names may be mixed, and "--" ends the options.
ParseResult ParseCliOptions(const std::vector<std::string>& args);

// yes/no/cancel/ask, or da/ne/odustani/pitaj, in any letter case.
std::optional<AnswerPolicy> ParseAnswerPolicy(std::string_view word);

// The usage text of -h/--help in UTF-8, every word with its letters (for a UTF-8 locale).
const std::string& HelpTextWithLetters();
// The same text in ASCII, for a terminal that may not show the letters: each of the ten as the
// table CCDSZ writes it (č as c, đ as d), one character for one.
const std::string& HelpText();

// Whether the locale writes UTF-8: the locale's codeset (nl_langinfo(CODESET), null when unknown)
// names it, or else the first of LC_ALL, LC_CTYPE and LANG that is set and not empty does.
bool LocaleIsUtf8(const char* codeset, const char* lc_all, const char* lc_ctype, const char* lang);

inline constexpr int kMaxAheadThreads = 64;

inline constexpr const char* kVersionText = "vlm (Orva. Velmora) 2.8.2";

}  // namespace velmora::cli
