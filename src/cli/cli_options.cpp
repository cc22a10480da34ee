/*
 * Turns the arguments after the program name into a CliOptions, or into one error line in
 * Croatian. ParseCliOptions walks the arguments once from left to right: it finds each option in
 * kOptions by its long or short name, works out its value and hands both to Apply, which checks
 * the value and sets the field. Rules between options wait until the walk is over and are checked
 * against the finished CliOptions and the list of options given, so what may be combined does not
 * depend on the order of the arguments. The first error ends the parsing.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "run/run_options.h"

namespace velmora::cli {
namespace {

enum class Opt {
    kDir,
    kFrom,
    kTo,
    kNoLetters,
    kWholePage,
    kSearch,
    kReplace,
    kNoSearch,
    kCase,
    kStripTags,
    kRecursive,
    kMask,
    kReadOnly,
    kHereOnly,
    kLog,
    kConfig,
    kAhead,
    kDryRun,
    kNoTableCheck,
    kBackup,
    kListTables,
    kQuiet,
    kDetect,
    kHelp,
    kVersion,
};

// One row of the option table. takes_value and optional_value exclude each other: the first
// demands a value, the second accepts one after "=" and nothing else. The loop over bundled short
// options looks at takes_value alone, so a row with optional_value has no short name; given one,
// its letter could not carry a value.
struct OptionDef {
    Opt id;
    char short_name;  // 0: long form only
    std::string_view long_name;
    bool takes_value;
    // A value only as "--opt=VALUE" (the option alone takes a default).
    bool optional_value = false;
};

// Rows are found by searching, so their order is free, but the size has to match their number. One
// row too few would leave a zeroed entry with an empty long name, which "--=x" would then match.
constexpr std::array<OptionDef, 25> kOptions{{
    {Opt::kDir, 'C', "dir", true},
    {Opt::kFrom, 'f', "from", true},
    {Opt::kTo, 't', "to", true},
    {Opt::kNoLetters, 0, "no-letters", false},
    {Opt::kWholePage, 0, "whole-page", false},
    {Opt::kSearch, 's', "search", true},
    {Opt::kReplace, 'r', "replace", true},
    {Opt::kNoSearch, 0, "no-search", false},
    {Opt::kCase, 'c', "case-sensitive", false},
    {Opt::kStripTags, 0, "strip-tags", false},
    {Opt::kRecursive, 'R', "recursive", false},
    {Opt::kMask, 'm', "mask", true},
    {Opt::kReadOnly, 0, "read-only", true},
    {Opt::kHereOnly, 0, "here-only", true},
    {Opt::kLog, 0, "log", true},
    {Opt::kConfig, 0, "config", true},
    {Opt::kAhead, 0, "ahead", true},
    {Opt::kDryRun, 'n', "dry-run", false},
    {Opt::kNoTableCheck, 0, "no-table-check", false},
    {Opt::kBackup, 0, "backup", false, true},
    {Opt::kListTables, 0, "list-tables", false, true},
    {Opt::kQuiet, 'q', "quiet", false},
    {Opt::kDetect, 0, "detect", false},
    {Opt::kHelp, 'h', "help", false},
    {Opt::kVersion, 'V', "version", false},
}};

// Compares the whole name, letter case included: "--rec" does not stand for "--recursive". The
// pointer leads into the constant table, so the parser may keep it for the checks after the walk.
const OptionDef* FindLong(std::string_view name) {
    for (const OptionDef& def : kOptions) {
        if (def.long_name == name)
            return &def;
    }
    return nullptr;
}

const OptionDef* FindShort(char name) {
    for (const OptionDef& def : kOptions) {
        // Many rows share the 0 that means "no short name"; without the first test a zero
        // character would match the first of them.
        if (def.short_name != 0 && def.short_name == name)
            return &def;
    }
    return nullptr;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values, which a plain char from a UTF-8 byte can be,
    // hence the cast to unsigned char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Sets the option; an error text for a value the option does not take.
std::string Apply(const OptionDef& def, const std::string& value, CliOptions& options) {
    // No default case, so that a compiler can warn about an Opt that is not handled here. An
    // option given twice is applied twice and the later value stays: "-f cp852 -f cp1250" leaves
    // from at "cp1250".
    switch (def.id) {
        case Opt::kDir:
            options.start_folder = value;
            break;
        case Opt::kFrom:
            options.from = value;
            break;
        case Opt::kTo:
            options.to = value;
            break;
        case Opt::kNoLetters:
            options.convert_letters = false;
            break;
        case Opt::kWholePage:
            options.whole_page = true;
            break;
        case Opt::kSearch:
            options.search = value;
            break;
        case Opt::kReplace:
            options.replace = value;
            break;
        case Opt::kNoSearch:
            options.search_replace = false;
            break;
        case Opt::kCase:
            options.case_sensitive = true;
            break;
        case Opt::kStripTags:
            options.strip_tags = true;
            break;
        case Opt::kRecursive:
            options.include_subfolders = true;
            break;
        case Opt::kMask:
            options.mask = value;
            break;
        case Opt::kReadOnly:
        case Opt::kHereOnly: {
            // The two questions take the same words and differ only in the field that is set. An
            // option not given leaves its field without a value, which differs from a given "ask".
            std::optional<AnswerPolicy> policy = ParseAnswerPolicy(value);
            if (!policy) {
                return "neispravan odgovor '" + value + "' za --" + std::string(def.long_name) +
                       " (yes, no, cancel ili ask)";
            }
            (def.id == Opt::kReadOnly ? options.read_only : options.here_only) = policy;
            break;
        }
        case Opt::kLog:
            options.log_file = value;
            break;
        case Opt::kConfig:
            if (value.empty())
                return "prazno ime datoteke za --config";
            options.config_file = value;
            break;
        case Opt::kAhead: {
            // A count of threads: digits only, at most kMaxAheadThreads.
            const bool digits = !value.empty() && value.size() <= 3 &&
                                std::all_of(value.begin(), value.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            // The limit of three digits keeps std::stoi within int, and the digit test keeps it
            // from throwing; both run before it. With a limit of 64, "64" and "064" pass, "65" is
            // refused by its value, and "-1", "0064" and an empty value by their form.
            if (!digits || std::stoi(value) > kMaxAheadThreads) {
                return "neispravan broj niti '" + value + "' za --ahead (0 do " +
                       std::to_string(kMaxAheadThreads) + ")";
            }
            options.ahead = std::stoi(value);
            break;
        }
        case Opt::kDryRun:
            options.dry_run = true;
            break;
        case Opt::kNoTableCheck:
            options.table_check = false;
            break;
        case Opt::kBackup: {
            // An empty value can only mean a bare "--backup" here, since the parser refuses
            // "--backup=" before calling Apply. The suffix becomes part of a file name, so a "/"
            // would move the copy to another folder and a zero byte would cut the name short.
            const std::string suffix = value.empty() ? std::string(kDefaultBackupSuffix) : value;
            if (suffix.find('/') != std::string::npos || suffix.find('\0') != std::string::npos)
                return "nastavak sigurnosne kopije '" + suffix + "' ne smije sadržavati '/'";
            options.backup_suffix = suffix;
            break;
        }
        case Opt::kListTables:
            if (!value.empty() && value != "tab")
                return "nepoznat oblik '" + value + "' za --list-tables (samo tab)";
            options.list_tables = true;
            // Set on both forms, not just for "tab", so that the last one given decides:
            // "--list-tables=tab --list-tables" lists the plain names.
            options.list_tables_tab = value == "tab";
            break;
        case Opt::kQuiet:
            options.quiet = true;
            break;
        case Opt::kDetect:
            options.detect = true;
            break;
        case Opt::kHelp:
            options.help = true;
            break;
        case Opt::kVersion:
            options.version = true;
            break;
    }
    return {};
}

std::string OptionLabel(const OptionDef& def) {
    return "--" + std::string(def.long_name);
}

// The options --detect goes with: those that choose the files, the new table of the plan it
// ends with, and those that end at once.
bool TakenByDetect(Opt id) {
    // A list of what is allowed: an option added to Opt is refused beside --detect until it is
    // named here. TakenByStandardInput works the other way round.
    switch (id) {
        case Opt::kTo:          // the plan of a run from each file's own table into it
        case Opt::kWholePage:
        case Opt::kDir:
        case Opt::kRecursive:
        case Opt::kMask:
        case Opt::kConfig:
        case Opt::kDetect:
        case Opt::kHelp:
        case Opt::kVersion:
            return true;
        default:
            return false;
    }
}

// The names stand for rows of the file list, each once; those with a folder in them are paths,
// which vlm_main takes apart folder by folder.
std::string CheckNames(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty())
            return "prazno ime datoteke";
        // Looks for the name among those before it, so the error comes at the second occurrence.
        // The comparison is byte for byte: "a.htm" twice is refused, while "a.htm" and "./a.htm"
        // pass here as different names.
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), name) !=
            names.begin() + static_cast<std::ptrdiff_t>(i)) {
            return "datoteka '" + name + "' navedena je dvaput";
        }
    }
    return {};
}

// The options "-" goes with: those of the conversion, and those that end at once.
bool TakenByStandardInput(Opt id) {
    // A list of what is refused: an option added to Opt is accepted beside "-" until it is named
    // here.
    switch (id) {
        case Opt::kRecursive:
        case Opt::kMask:
        case Opt::kReadOnly:
        case Opt::kHereOnly:
        case Opt::kLog:
        case Opt::kAhead:
        case Opt::kDryRun:
        case Opt::kBackup:
        case Opt::kDetect:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::optional<AnswerPolicy> ParseAnswerPolicy(std::string_view word) {
    const std::string lower = Lower(word);
    if (lower == "yes" || lower == "da")
        return AnswerPolicy::kYes;
    if (lower == "no" || lower == "ne")
        return AnswerPolicy::kNo;
    if (lower == "cancel" || lower == "odustani")
        return AnswerPolicy::kCancel;
    if (lower == "ask" || lower == "pitaj")
        return AnswerPolicy::kAsk;
    return std::nullopt;
}

ParseResult ParseCliOptions(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& options = result.options;
    // Returns a copy of the result with the error set. The fields applied up to then stay filled
    // in, so a caller has to ask ok() before using the options.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    // The options in the order given, for the checks at the end. CliOptions alone would not do: an
    // option given with its default value, such as "-m *.htm", leaves no trace there but still
    // must not stand beside "-".
    std::vector<const OptionDef*> given;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_ended && arg == "-") {
            if (options.standard_input)
                return fail("'-' (standardni ulaz) zadan je dvaput");
            options.standard_input = true;
            continue;
        }
        // An empty argument also lands here and becomes a name, which CheckNames refuses later.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            options.names.push_back(arg);  // after "--", "-" is the name of a file
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg.starts_with("--")) {
            // The first "=" divides name and value, so a value may hold more of them: in
            // "--replace=charset=x" it is at position 9, the name is the 7 characters from
            // position 2, "replace", and the value is "charset=x".
            const std::size_t equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? equals : equals - 2);
            const OptionDef* def = FindLong(name);
            if (def == nullptr)
                return fail("nepoznata opcija '--" + name + "'");
            std::string value;
            if (equals != std::string::npos) {
                // Apply gets an empty value for a bare "--backup" as well, so "--backup=" has to
                // be stopped here or it would silently take the default.
                if (def->optional_value && equals + 1 == arg.size()) {
                    return fail("opcija " + OptionLabel(*def) +
                                (def->id == Opt::kBackup ? "= traži nastavak" : "= traži oblik"));
                }
                if (!def->takes_value && !def->optional_value)
                    return fail("opcija " + OptionLabel(*def) + " ne uzima vrijednost");
                value = arg.substr(equals + 1);
            } else if (def->takes_value) {
                if (i + 1 >= args.size())
                    return fail("opcija " + OptionLabel(*def) + " traži vrijednost");
                // The next argument is taken whatever it looks like: in "--search --quiet" the
                // text searched for is "--quiet". Moving i on keeps it from being read again as an
                // option or a name.
                value = args[++i];
            }
            if (std::string error = Apply(*def, value, options); !error.empty())
                return fail(error);
            given.push_back(def);
            continue;
        }
        // A bundle of short options: flags, and a last one that may take the rest as value.
        for (std::size_t pos = 1; pos < arg.size(); ++pos) {
            const OptionDef* def = FindShort(arg[pos]);
            if (def == nullptr)
                return fail("nepoznata opcija '-" + std::string(1, arg[pos]) + "'");
            std::string value;
            if (def->takes_value) {
                // The rest of the argument comes first, the next argument only when nothing is
                // left: "-Rctcp852" sets -R and -c, then gives "cp852" to -t. An "=" is no
                // separator here and would belong to the value.
                if (pos + 1 < arg.size()) {
                    value = arg.substr(pos + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return fail("opcija -" + std::string(1, def->short_name) + " traži vrijednost");
                }
                // Ends the bundle, since the characters behind the letter were its value and not
                // more flags.
                pos = arg.size();
            }
            if (std::string error = Apply(*def, value, options); !error.empty())
                return fail(error);
            given.push_back(def);
        }
    }

    // Being given is what counts, not the text: an empty -s conflicts with --no-search too.
    if (!options.search_replace && (options.search || options.replace))
        return fail(
            "--search i --replace ne idu uz --no-search (traženje i zamjena su isključeni)");
    if (std::string error = CheckNames(options.names); !error.empty())
        return fail(error);
    if (options.standard_input) {
        // One text in, the same text converted out: nothing of files, folders or rows.
        if (!options.names.empty())
            return fail("'-' (standardni ulaz) ne ide uz imena datoteka");
        // Reports the first option in the order given that does not fit, --detect among them, so
        // "- --detect" ends here and not in the block below.
        for (const OptionDef* def : given) {
            if (!TakenByStandardInput(def->id))
                return fail("opcija " + OptionLabel(*def) + " ne ide uz '-' (standardni ulaz)");
        }
    }
    if (options.detect) {
        // --detect only reads: the options of what a run would change have no place beside it.
        for (const OptionDef* def : given) {
            if (!TakenByDetect(def->id))
                return fail("opcija " + OptionLabel(*def) +
                            " ne ide uz --detect (--detect samo čita i ništa ne mijenja)");
        }
        if (options.whole_page && !options.to)
            return fail("opcija --whole-page uz --detect ide samo s -t (plan rada u tu tablicu)");
    }
    return result;
}

}  // namespace velmora::cli
