#include "run/run_controller.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/platform_error.h"
#include "fs/folder_ref.h"
#include "fs/open_files.h"
#include "fs/processors.h"
#include "run/listing.h"
#include "run/own_table.h"
#include "run/walker_texts.h"
#include "tables/codepage.h"

namespace velmora {

RunController::RunController(RunHost& host, TableState& tables) : host_(host), walk_(host, tables) {
    walk_.prepare_threads = DefaultPrepareThreads(UsableProcessors());
    const std::size_t open_file_limit = RaiseOpenFileLimit(kOpenFilesWanted);
    walk_.files_ahead = FilesAheadFor(open_file_limit);
    walk_.rename_on_thread = open_file_limit >= kOpenFilesWanted;
}

namespace {

void AppendHeader(RunHost& host, const RunOptions& options) {
    host.AppendLog("");
    if (options.old_table_name != options.new_table_name && options.convert_letters) {
        host.AppendLog(Cp1250ToUtf8(options.old_table_name) + " => " +
                       Cp1250ToUtf8(options.new_table_name));
    }
    if (options.strip_tags) {
        host.AppendLog(std::string(run_texts::kTagModeRow));
    } else if (!options.search_text.empty() && options.search_replace) {
        host.AppendLog(std::string(run_texts::kSearchPrefix) + Cp1250ToUtf8(options.search_text));
        host.AppendLog(std::string(run_texts::kReplacePrefix) + Cp1250ToUtf8(options.replace_text));
    }
    host.AppendLog(std::string(run_texts::kRule));
}

// A name that a backup of a page the mask takes would get, when the mask takes it too (the next
// run would treat it as a page): tried with each pattern's own shortest name.
std::optional<std::string> BackupTakenByMask(const std::string& mask, const std::string& suffix) {
    std::size_t start = 0;
    while (start <= mask.size()) {
        const std::size_t end = std::min(mask.find(';', start), mask.size());
        std::string sample = mask.substr(start, end - start);
        for (char& c : sample) {
            if (c == '*' || c == '?')
                c = 'a';
        }
        if (!sample.empty() && MatchesMask(sample, mask) && MatchesMask(sample + suffix, mask))
            return sample + suffix;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

RunResult RunController::Run() {
    walk_.result = RunResult{};

    // The counters start at zero.
    walk_.file_count = 0;
    walk_.byte_count = 0;
    walk_.byte_count_text = "0";
    host_.ShowFileCount("0");
    host_.ShowByteCount(walk_.byte_count_text);

    // The window shows the run.
    running_ = true;
    host_.ShowRunState(RunState::kRunning);

    // The run's header rows.
    const RunOptions options = host_.ReadRunOptions();
    AppendHeader(host_, options);

    // The files selected now are the ones every folder of the walk processes.
    walk_.remembered_names = host_.SelectedFileNames();
    walk_.selection_count = static_cast<std::int16_t>(std::min<std::size_t>(
        walk_.remembered_names.size(), std::numeric_limits<std::int16_t>::max()));

    // What the run is: a check run, backups.
    walk_.dry_run = options.dry_run;
    walk_.backup_suffix = options.dry_run ? std::string() : options.backup_suffix;
    walk_.table_check = options.table_check;
    walk_.not_in_old_table = 0;
    walk_.misread_files = 0;
    walk_.pages_kept = 0;
    walk_.own_left = 0;
    walk_.own_plan = OwnTablePlan();
    walk_.false_utf8 = 0;

    bool cancelled = false;
    // Backups that the mask would take for pages: the run does not start.
    if (!walk_.backup_suffix.empty()) {
        if (const std::optional<std::string> example =
                BackupTakenByMask(options.mask, walk_.backup_suffix)) {
            host_.ShowMessage(run_texts::BackupMaskMessage(options.mask, *example),
                              MessageIcon::kWarning, kAppTitle);
            cancelled = true;
        }
    }
    // Several files and subfolders: the question whether to stay in this folder.
    if (!cancelled && walk_.selection_count > 1 && options.include_subfolders) {
        const Answer answer = host_.AskYesNoCancel(
            run_texts::SeveralFilesWarning(static_cast<long long>(walk_.remembered_names.size())),
            MessageIcon::kQuestion, kAppTitle);
        if (answer == Answer::kYes) {
            host_.UncheckOption(OptionBox::kSubfolder);
        } else if (answer == Answer::kCancel) {
            cancelled = true;
        }
    }

    if (!cancelled) {
        walk_.result.completed = true;
        // The file list as the disk has it, and no stop left over from before.
        host_.SyncFileList();
        const std::string start_folder = options.start_folder;
        walk_.stop_requested = false;
        // The walk.
        try {
            ProcessFolder(start_folder);
        } catch (const ProgramEnded&) {
            // The program has ended: no totals, no end state.
            running_ = false;
            walk_.result.program_ended = true;
            return walk_.result;
        }
        // The file list as the run left the disk.
        host_.SyncFileList();
        // The totals.
        const std::string count_text = std::to_string(walk_.file_count);
        const std::string word = run_texts::FilesWord(count_text);
        host_.ShowFilesWord(word);
        const std::string joiner = word == "Datoteke" ? " datoteke = " : " datoteka = ";
        if (walk_.not_in_old_table > 0)
            host_.AppendLog(run_texts::NotInOldTableCountRow(walk_.not_in_old_table));
        if (walk_.misread_files > 0)
            host_.AppendLog(run_texts::MisreadCountRow(walk_.misread_files));
        if (walk_.pages_kept > 0)
            host_.AppendLog(run_texts::PageKeptCountRow(walk_.pages_kept));
        if (walk_.own_left > 0)
            host_.AppendLog(run_texts::OwnLeftCountRow(walk_.own_left));
        if (walk_.false_utf8 > 0)
            host_.AppendLog(run_texts::FalseUtf8CountRow(walk_.false_utf8));
        for (const std::string& row : walk_.own_plan.Rows(walk_.dry_run))
            host_.AppendLog(row);
        host_.AppendLog(std::string(run_texts::kRule));
        host_.AppendLog(std::string(run_texts::kTotalsPrefix) + count_text + joiner +
                        walk_.byte_count_text + " Byte");
        walk_.result.file_count = walk_.file_count;
        walk_.result.byte_count = walk_.byte_count;
        host_.AppendLog(std::string(run_texts::kRule));
        if (walk_.dry_run)
            host_.AppendLog(std::string(run_texts::kCheckRunEndRow));
        host_.AppendLog("");
    }
    walk_.dry_run = false;
    walk_.backup_suffix.clear();
    walk_.table_check = false;

    // Back to idle, with the one-run options unchecked.
    host_.UncheckOption(OptionBox::kSubfolder);
    host_.UncheckOption(OptionBox::kTag);
    host_.ShowRunState(RunState::kIdle);
    running_ = false;
    return walk_.result;
}

void RunController::ProcessFolder(const std::string& folder) {
    // The walk holds the tree's folder for all its levels, and lets it go however it ends.
    struct HeldRoot {
        explicit HeldRoot(WalkContext& walk, const std::string& folder) : walk_(walk) {
            walk_.swept_folders.clear();
            try {
                walk_.walk_root = FolderRef::Open(folder);
                walk_.walk_root_path = folder;
            } catch (const PlatformError&) {
                // The level reports it as any missing folder, where it first needs it.
            }
        }
        ~HeldRoot() {
            // Rewrites still waiting (a walk cut short by an error) are dropped while their
            // folders are still held.
            for (std::future<SyncedBatch>* batch :
                 {&walk_.waiting.renamed, &walk_.waiting.synced}) {
                if (batch->valid())
                    batch->wait();
                *batch = {};
            }
            walk_.waiting.syncing_devices.clear();
            walk_.waiting.changed_before_sync = 0;
            walk_.waiting.files.clear();
            walk_.waiting.bytes = 0;
            walk_.waiting.changed_folders.clear();
            walk_.walk_root.reset();
            walk_.walk_root_path.clear();
            walk_.swept_folders.clear();
        }
        HeldRoot(const HeldRoot&) = delete;
        HeldRoot& operator=(const HeldRoot&) = delete;
        WalkContext& walk_;
    } root(walk_, folder);
    WalkFolder(walk_, folder);
}

}  // namespace velmora
