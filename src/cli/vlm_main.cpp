#include "cli/vlm_main.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/detect_report.h"
#include "cli/interrupt.h"
#include "cli/message_form.h"
#include "cli/named_paths.h"
#include "cli/output.h"
#include "cli/table_choice.h"
#include "cli/terminal.h"
#include "fs/input_folder.h"
#include "log/log_list.h"
#include "run/byte_count.h"
#include "run/detect_walk.h"
#include "run/own_table.h"
#include "run/run_controller.h"
#include "run/startup.h"
#include "run/walker_texts.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "tables/selection.h"

namespace velmora::cli {
namespace {

// --help with its diacritics when the locale writes UTF-8, without them otherwise.
const std::string& HelpInLocale() {
    const char* codeset = nullptr;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        codeset = nl_langinfo(CODESET);
        // The codeset only answers for a locale that exists; the C locale's is ASCII.
        const bool utf8 = LocaleIsUtf8(codeset, nullptr, nullptr, nullptr);
        std::setlocale(LC_CTYPE, "C");
        return utf8 ? HelpTextWithLetters() : HelpText();
    }
    const bool utf8 =
        LocaleIsUtf8(nullptr, std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    return utf8 ? HelpTextWithLetters() : HelpText();
}

int UsageError(const std::string& message) {
    WriteErr("vlm: " + message + " (upute: vlm --help)\n");
    return kExitUsage;
}

std::string ErrnoText(int error) {
    return LfLineEnds(ErrorFromErrno(error, std::string()).description());
}

// A write to standard output that failed (a full disk, a closed pipe) ends the program with its
// message and 3, as it ends a run whose rows it takes no more.
int OutputFailed(int error) {
    WriteErr("vlm: ispis na standardni izlaz nije uspio (" + ErrnoText(error != 0 ? error : EIO) +
             ")\n");
    return kExitFatal;
}

// The date and time of the start-up line, in the locale's general date-time form.
std::string NowText() {
    std::setlocale(LC_TIME, "");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, length);
}

bool ListTables(const Startup& startup, bool tab) {
    std::string text;
    for (const std::string& name : startup.old_names)
        text += (tab ? "stara\t" : "") + Cp1250ToUtf8(name) + "\n";
    for (const std::string& name : startup.new_names)
        text += (tab ? "nova\t" : "") + Cp1250ToUtf8(name) + "\n";
    return WriteOut(text);
}

// The start folder as dirList shows it: the real, absolute path of an existing folder.
std::optional<std::string> StartFolder(const std::optional<std::string>& dir) {
    std::error_code error;
    const std::filesystem::path path =
        dir ? std::filesystem::path(*dir) : std::filesystem::current_path(error);
    if (error || path.empty())
        return std::nullopt;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return real.string();
}

std::optional<std::string> ChooseTable(const std::optional<std::string>& typed,
                                       std::string_view fallback,
                                       const std::vector<std::string>& side_names) {
    if (!typed)
        return std::string(fallback);
    return ResolveTableName(Utf8ToCp1250(*typed), side_names);
}

std::string UnknownTable(const std::string& typed, const char* option, bool table_file_missing) {
    std::string message = "nepoznata tablica '" + typed + "' za " + option;
    if (table_file_missing)
        message += " (datoteka 'vlm.cfg' ne postoji ni u trenutnoj mapi ni u ~/.config/velmora)";
    return message;
}

AnswerPolicy DefaultPolicy(const std::optional<AnswerPolicy>& given, bool terminal,
                           AnswerPolicy without_terminal) {
    if (given)
        return *given;
    return terminal ? AnswerPolicy::kAsk : without_terminal;
}

// The controls as the user would set them after start-up: chkSRhide first (unchecked, it
// empties both boxes), then the tables (each selection puts its header into its box), then the
// typed texts. A usage error (one line) when a table or the folder does not exist.
struct Controls {
    HostSettings settings;
    std::string usage_error;
};

Controls SetControls(const CliOptions& cli, const Startup& startup, TableState& tables) {
    Controls controls;
    const std::optional<std::string> old_name =
        ChooseTable(cli.from, startup.old_selected, startup.old_names);
    if (!old_name) {
        controls.usage_error = UnknownTable(*cli.from, "--from", startup.table_file_missing);
        return controls;
    }
    const std::optional<std::string> new_name =
        ChooseTable(cli.to, startup.new_selected, startup.new_names);
    if (!new_name) {
        controls.usage_error = UnknownTable(*cli.to, "--to", startup.table_file_missing);
        return controls;
    }
    // The window offers its box only while both tables are code pages.
    // (Each file's own table: the new one alone, as each file's table may be one.)
    if (cli.whole_page && ((!CodePageOfTable(*old_name) && !TakesOwnTable(*old_name)) ||
                           !CodePageOfTable(*new_name))) {
        controls.usage_error =
            "--whole-page ide samo uz dvije kodne stranice (cp1250, "
            "iso-8859-2, cp852); uz pravi-utf8 stranica se ionako mijenja "
            "cijela";
        return controls;
    }
    const std::optional<std::string> start_folder = StartFolder(cli.start_folder);
    if (!start_folder) {
        controls.usage_error =
            "mapa '" + ShownPath(cli.start_folder.value_or(".")) + "' ne postoji";
        return controls;
    }

    const bool search_on = cli.search_replace;
    std::string search_text = search_on ? startup.defaults.search_text : std::string();
    std::string replace_text = search_on ? startup.defaults.replace_text : std::string();
    if (cli.from)
        search_text = SelectOldTable(tables, *old_name, search_on).box_text;
    if (cli.to)
        replace_text = SelectNewTable(tables, *new_name, search_on).box_text;
    if (cli.search)
        search_text = Utf8ToCp1250(*cli.search);
    if (cli.replace)
        replace_text = Utf8ToCp1250(*cli.replace);

    RunOptions& options = controls.settings.options;
    options.convert_letters = cli.convert_letters;
    options.whole_page = cli.whole_page;
    options.search_replace = search_on;
    options.search_box_shown = !cli.strip_tags;
    options.case_sensitive = cli.case_sensitive;
    options.strip_tags = cli.strip_tags;
    options.include_subfolders = cli.include_subfolders;
    options.mask = cli.mask;
    options.old_table_name = *old_name;
    options.new_table_name = *new_name;
    options.search_text = std::move(search_text);
    options.replace_text = std::move(replace_text);
    options.start_folder = *start_folder;
    options.dry_run = cli.dry_run;
    options.table_check = cli.table_check;
    options.backup_suffix = cli.backup_suffix.value_or(std::string());
    controls.settings.names = cli.names;
    const bool terminal = TerminalAvailable();
    controls.settings.read_only = DefaultPolicy(cli.read_only, terminal, AnswerPolicy::kNo);
    controls.settings.here_only = DefaultPolicy(cli.here_only, terminal, AnswerPolicy::kYes);
    return controls;
}

// How the user named the paths of a run: from the -C folder as given (without it, the current
// folder), its NAMEs.
PathNaming NamingOf(const FolderRun& run, const std::optional<std::string>& start_folder) {
    const std::string from = start_folder.value_or(std::string());
    PathNaming naming;
    naming.folder = run.folder;
    naming.given_folder = run.given_folder ? NamedFrom(from, *run.given_folder) : from;
    for (std::size_t i = 0; i < run.names.size() && i < run.given_names.size(); ++i)
        naming.files.push_back({run.names[i], NamedFrom(from, run.given_names[i])});
    return naming;
}

// --detect: each file the run would take, its table on standard output, nothing written. 1 when
// a file or folder could not be read (a message each), 0 otherwise.
int Detect(const CliOptions& cli, const Startup& startup, const TableState& tables) {
    const std::optional<std::string> start_folder = StartFolder(cli.start_folder);
    if (!start_folder)
        return UsageError("mapa '" + ShownPath(cli.start_folder.value_or(".")) + "' ne postoji");
    const RunPlan plan = PlanRuns(*start_folder, cli.names, cli.include_subfolders);
    if (!plan.error.empty())
        return UsageError(plan.error);
    // With -t: what a run from each file's own table into it would do, at the end.
    std::optional<OwnTableJob> own_job;
    if (cli.to) {
        const std::optional<std::string> new_name =
            ChooseTable(cli.to, startup.new_selected, startup.new_names);
        if (!new_name)
            return UsageError(UnknownTable(*cli.to, "--to", startup.table_file_missing));
        if (cli.whole_page && !CodePageOfTable(*new_name))
            return UsageError(
                "--whole-page ide samo uz dvije kodne stranice (cp1250, "
                "iso-8859-2, cp852); uz pravi-utf8 stranica se ionako mijenja "
                "cijela");
        own_job = OwnJobInto(*new_name, tables.custom, cli.whole_page);
    }
    OwnTablePlan own_plan;
    bool failed = false;
    int output_error = 0;
    for (const FolderRun& run : plan.runs) {
        DetectWalkOptions options;
        options.start_folder = run.folder;
        options.mask = cli.mask;
        options.names = run.names;
        options.include_subfolders = run.include_subfolders;
        options.own_job = own_job;
        DetectFiles(options, DetectionCandidates(startup.old_names, tables.custom),
                    [&](const DetectedFile& file) {
                        if (!file.error.empty()) {
                            WriteErr(MessageLines(
                                ShownPath(PathAsNamed(NamingOf(run, cli.start_folder), file.path)),
                                LfLineEnds(file.error)));
                            failed = true;
                            return;
                        }
                        errno = 0;
                        if (!WriteOut(DetectionLine(file)) && output_error == 0)
                            output_error = errno != 0 ? errno : EIO;
                        if (file.own)
                            own_plan.Add(*file.own);
                    });
    }
    for (const std::string& row : own_plan.Rows(true)) {
        errno = 0;
        if (!WriteOut(row + "\n") && output_error == 0)
            output_error = errno != 0 ? errno : EIO;
    }
    if (output_error != 0)
        return OutputFailed(output_error);
    return failed ? kExitLevelEnded : kExitOk;
}

// The totals of several runs (the folders of several NAMEs) together, after the last one's.
struct GrandTotal {
    int runs = 0;
    long long files = 0;
    long long bytes = 0;

    void Add(const RunResult& result) {
        ++runs;
        files += result.file_count;
        bytes += result.byte_count;
    }
    // The rule, "SVEUKUPNO (mapa: N): " with the files and bytes as a run's totals row writes
    // them, the rule and an empty row.
    std::vector<std::string> Rows() const {
        const std::string count = std::to_string(files);
        const std::string joiner =
            run_texts::FilesWord(count) == "Datoteke" ? " datoteke = " : " datoteka = ";
        return {std::string(run_texts::kRule),
                "SVEUKUPNO (mapa: " + std::to_string(runs) + "): " + count + joiner +
                    FormatByteCount(bytes) + " Byte",
                std::string(run_texts::kRule), ""};
    }
};

// After the run: --log as the log window's save with all rows and sizes. False when it failed.
bool SaveLog(const std::optional<std::string>& log_file, const LogList& log) {
    if (!log_file)
        return true;
    const std::string name = LogFileName(*log_file);
    try {
        SaveLogFile(name, log.rows(), false, true);
        if (log.dropped() == 0)
            return true;
        // The list holds the newest rows only, as the log window does; the file says no more,
        // so the user is told what it lacks.
        WriteErr("vlm: log u '" + ShownPath(name) + "' nije potpun: lista drži zadnjih " +
                 std::to_string(kMaxLogRows) + " redova, a " + std::to_string(log.dropped()) +
                 " najstarijih redova nije spremljeno\n");
        return false;
    } catch (const PlatformError& error) {
        WriteErr("vlm: log nije spremljen u '" + ShownPath(name) +
                 "': " + LfLineEnds(error.description()) + "\n");
        return false;
    }
}

// The folder for temporary files, where the standard input's private folder goes.
std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

// Copies all bytes from one descriptor to another; the errno value of a failure, 0 when all
// were copied.
int CopyBytes(int from, int to) {
    std::string buffer(std::size_t{1} << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        errno = 0;
        if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return errno != 0 ? errno : EIO;
    }
}

int CopyStandardInput(const std::string& path) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    int error = CopyBytes(0, out);
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

int CopyToStandardOutput(const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int error = CopyBytes(in, 1);
    ::close(in);
    return error;
}

// "-": the standard input becomes the one file of a private folder, the run converts it there
// as it converts any file (the same passes, the cut into pieces included) without writing its
// rows, and its bytes go to standard output. A message leaves standard output empty (exit 1); a
// text the table check leaves as it was goes out as it came in, with the row on standard error.
int FilterStandardInput(const Controls& controls, TableState& tables) {
    const InputFolder input(TemporaryBase());
    if (input.folder().empty()) {
        WriteErr("vlm: -: privremena mapa za standardni ulaz ne može se napraviti (" +
                 ErrnoText(errno) + ")\n");
        return kExitFatal;
    }
    const std::string path = input.folder() + "/-";
    if (const int error = CopyStandardInput(path); error != 0) {
        WriteErr("vlm: -: standardni ulaz ne može se pročitati (" + ErrnoText(error) + ")\n");
        return kExitFatal;
    }
    HostSettings settings = controls.settings;
    settings.options.start_folder = input.folder();
    settings.options.include_subfolders = false;
    settings.names = {"-"};
    LogList log;
    CliHost host(std::move(settings), log);
    host.set_quiet(true);
    host.ShowPathAs(ShownPath(path), "-");
    host.set_path_naming({input.folder(), input.folder(), {{"-", "-"}}});
    RunController controller(host, tables);
    host.AttachStopFlag(&controller.stop_requested());
    InstallInterruptHandler();
    RunResult result;
    try {
        result = controller.Run();
    } catch (const ProgramEnded&) {
        return kExitFatal;
    } catch (const PlatformError& error) {
        WriteErr("vlm: -: " + LfLineEnds(error.description()) + "\n");
        return kExitFatal;
    }
    if (result.program_ended)
        return kExitFatal;
    if (InterruptReceived())
        return kExitSignalBase + InterruptSignal();
    if (!result.completed || result.level_ended_early || result.stopped || host.message_shown())
        return kExitLevelEnded;
    const std::string file_row = ShownPath(path) + " - ";
    for (const LogRow& row : log.rows()) {
        if (row.text.starts_with(file_row + "nije promijenjena"))
            WriteErr("vlm: -: " + row.text.substr(file_row.size()) + "\n");
    }
    if (const int error = CopyToStandardOutput(path); error != 0) {
        WriteErr("vlm: -: pretvoreni tekst ne može se ispisati na standardni izlaz (" +
                 ErrnoText(error) + ")\n");
        return kExitFatal;
    }
    return kExitOk;
}

}  // namespace

int VlmMain(const std::vector<std::string>& args) {
    const bool output_closed = EnsureStandardDescriptors();

    const ParseResult parsed = ParseCliOptions(args);
    if (!parsed.ok())
        return UsageError(parsed.error);
    const CliOptions& cli = parsed.options;
    // A closed standard output (vlm >&-) would lose without a word all that vlm writes there;
    // as with a full disk under the rows of a run, vlm says so and ends with 3, here before
    // anything is read or changed. A run with -q writes nothing there.
    const bool a_run =
        !cli.help && !cli.version && !cli.list_tables && !cli.detect && !cli.standard_input;
    if (output_closed && !(a_run && cli.quiet)) {
        WriteErr(std::string("vlm: standardni izlaz je zatvoren; ništa nije ispisano ni "
                             "promijenjeno") +
                 (a_run ? " (rad bez redova loga na standardnom izlazu: -q)" : "") + "\n");
        return kExitFatal;
    }
    if (cli.help) {
        errno = 0;
        return WriteOut(HelpInLocale()) ? kExitOk : OutputFailed(errno);
    }
    if (cli.version) {
        errno = 0;
        return WriteOut(std::string(kVersionText) + "\n") ? kExitOk : OutputFailed(errno);
    }

    // Without a NAME a run takes the files of the current folder, as the window does with no
    // file selected; the other tools of the command line filter their standard input then. So a
    // redirected standard input without a NAME or -C is refused before anything is read.
    if (!cli.list_tables && !cli.standard_input && cli.names.empty() && !cli.start_folder &&
        StandardInputRedirected()) {
        return UsageError(
            std::string(
                "standardni ulaz je datoteka ili cijev, a nije zadano nijedno ime ni -C: ") +
            (cli.detect ? "--detect ne čita standardni ulaz; za datoteke trenutne mape zadajte -C ."
                        : "za pretvorbu standardnog ulaza zadajte ime - (vlm - < stara.txt > "
                          "nova.txt), za datoteke trenutne mape -C ."));
    }

    // The window's start-up: the default selection, then the table file of the current folder
    // with its start-up line. A missing table file is said only with an unknown table name.
    TableFilePlaces places;
    places.user_file = UserTableFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (cli.config_file) {
        struct stat info {};
        if (::stat(cli.config_file->c_str(), &info) != 0 && errno == ENOENT)
            return UsageError("datoteka tablica '" + ShownPath(*cli.config_file) + "' ne postoji");
        places.given = *cli.config_file;
    }
    TableState tables;
    Startup startup;
    try {
        startup = StartUpAt(tables, true, places, NowText);
    } catch (const PlatformError& error) {
        WriteErr("vlm: " + LfLineEnds(error.description()) + "\n");
        return kExitFatal;
    } catch (const std::exception& error) {
        WriteErr(std::string("vlm: ") + error.what() + "\n");
        return kExitFatal;
    }
    if (cli.list_tables) {
        errno = 0;
        return ListTables(startup, cli.list_tables_tab) ? kExitOk : OutputFailed(errno);
    }
    if (cli.detect)
        return Detect(cli, startup, tables);

    Controls controls = SetControls(cli, startup, tables);
    if (!controls.usage_error.empty())
        return UsageError(controls.usage_error);

    if (cli.standard_input)
        return FilterStandardInput(controls, tables);

    const RunPlan plan =
        PlanRuns(controls.settings.options.start_folder, cli.names, cli.include_subfolders);
    if (!plan.error.empty())
        return UsageError(plan.error);

    LogList log;
    if (startup.log_row)
        log.Append(*startup.log_row);  // in the log list, not on standard output
    InstallInterruptHandler();
    // One run for each folder of the names, one after the other, as if vlm were started in each
    // with -C; Ctrl-C or a standard output that takes no rows ends them all.
    bool level_ended = false;
    int output_error = 0;
    GrandTotal grand_total;
    for (const FolderRun& folder_run : plan.runs) {
        HostSettings settings = controls.settings;
        settings.options.start_folder = folder_run.folder;
        settings.options.include_subfolders = folder_run.include_subfolders;
        settings.names = folder_run.names;
        CliHost host(std::move(settings), log);
        host.set_quiet(cli.quiet);
        host.set_path_naming(NamingOf(folder_run, cli.start_folder));
        RunTuning tuning = RunTuning::ForThisMachine();
        if (cli.ahead)
            tuning.prepare_threads = *cli.ahead;
        RunController controller(host, tables, tuning);
        host.AttachStopFlag(&controller.stop_requested());

        RunResult result;
        try {
            result = controller.Run();
        } catch (const ProgramEnded&) {
            return kExitFatal;
        } catch (const PlatformError& error) {
            WriteErr("vlm: " + LfLineEnds(error.description()) + "\n");
            return kExitFatal;
        }
        if (result.program_ended)
            return kExitFatal;
        if (!result.completed || result.level_ended_early || result.stopped ||
            host.message_shown()) {
            level_ended = true;
        }
        if (result.completed)
            grand_total.Add(result);
        output_error = host.output_error();
        if (output_error != 0 || InterruptReceived())
            break;
    }
    if (output_error == 0 && grand_total.runs > 1) {
        for (const std::string& row : grand_total.Rows()) {
            log.Append(row);
            if (!cli.quiet && !WriteOut(row + "\n") && output_error == 0)
                output_error = errno != 0 ? errno : EIO;
        }
    }
    const bool log_saved = SaveLog(cli.log_file, log);

    if (output_error != 0) {
        WriteErr("vlm: redovi loga ne mogu se ispisati na standardni izlaz (" +
                 ErrorFromErrno(output_error, std::string()).description() +
                 "); rad je zaustavljen\n");
        return kExitFatal;
    }
    if (InterruptReceived())
        return kExitSignalBase + InterruptSignal();
    if (level_ended || !log_saved)
        return kExitLevelEnded;
    return kExitOk;
}

}  // namespace velmora::cli
