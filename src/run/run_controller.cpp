#include "run/run_controller.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "run/listing.h"
#include "run/walker_texts.h"
#include "tables/codepage.h"

namespace velmora {

RunController::RunController(RunHost& host, TableState& tables, const RunTuning& tuning)
    : host_(host), tables_(tables), tuning_(tuning), counters_(host) {}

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
    result_ = RunResult{};
    // The counters start at zero.
    counters_.Reset();
    // The window shows the run.
    running_ = true;
    host_.ShowRunState(RunState::kRunning);
    // The run's header rows.
    const RunOptions options = host_.ReadRunOptions();
    AppendHeader(host_, options);
    // The files selected now are the ones every folder of the walk processes.
    selection_.names = host_.SelectedFileNames();
    selection_.count = static_cast<std::int16_t>(
        std::min<std::size_t>(selection_.names.size(), std::numeric_limits<std::int16_t>::max()));
    // What the run is: a check run, backups, the table check.
    settings_ = RunSettings::At(options);

    if (!CancelledBeforeWalk(options)) {
        result_.completed = true;
        // The file list as the disk has it, and no stop left over from before.
        host_.SyncFileList();
        stop_requested_ = false;
        try {
            ProcessFolder(options.start_folder);
        } catch (const ProgramEnded&) {
            // The program has ended: no totals, no end state.
            running_ = false;
            result_.program_ended = true;
            return result_;
        }
        // The file list as the run left the disk.
        host_.SyncFileList();
        ShowTotals();
    }
    settings_ = RunSettings{};

    // Back to idle, with the one-run options unchecked.
    host_.UncheckOption(OptionBox::kSubfolder);
    host_.UncheckOption(OptionBox::kTag);
    host_.ShowRunState(RunState::kIdle);
    running_ = false;
    return result_;
}

// Backups that the mask would take for pages: the run does not start. Several files and
// subfolders: the question whether to stay in this folder.
bool RunController::CancelledBeforeWalk(const RunOptions& options) {
    if (!settings_.backup_suffix.empty()) {
        if (const std::optional<std::string> example =
                BackupTakenByMask(options.mask, settings_.backup_suffix)) {
            host_.ShowMessage(run_texts::BackupMaskMessage(options.mask, *example),
                              MessageIcon::kWarning, kAppTitle);
            return true;
        }
    }
    if (selection_.count > 1 && options.include_subfolders) {
        const Answer answer = host_.AskYesNoCancel(
            run_texts::SeveralFilesWarning(static_cast<long long>(selection_.names.size())),
            MessageIcon::kQuestion, kAppTitle);
        if (answer == Answer::kYes)
            host_.UncheckOption(OptionBox::kSubfolder);
        else if (answer == Answer::kCancel)
            return true;
    }
    return false;
}

void RunController::ShowTotals() {
    const std::string count_text = std::to_string(counters_.files());
    const std::string word = run_texts::FilesWord(count_text);
    host_.ShowFilesWord(word);
    const std::string joiner = word == "Datoteke" ? " datoteke = " : " datoteka = ";
    if (counters_.not_in_old_table() > 0)
        host_.AppendLog(run_texts::NotInOldTableCountRow(counters_.not_in_old_table()));
    if (counters_.misread_files() > 0)
        host_.AppendLog(run_texts::MisreadCountRow(counters_.misread_files()));
    if (counters_.pages_kept() > 0)
        host_.AppendLog(run_texts::PageKeptCountRow(counters_.pages_kept()));
    if (counters_.own_left() > 0)
        host_.AppendLog(run_texts::OwnLeftCountRow(counters_.own_left()));
    if (counters_.false_utf8() > 0)
        host_.AppendLog(run_texts::FalseUtf8CountRow(counters_.false_utf8()));
    for (const std::string& row : counters_.own_plan().Rows(settings_.dry_run))
        host_.AppendLog(row);
    host_.AppendLog(std::string(run_texts::kRule));
    host_.AppendLog(std::string(run_texts::kTotalsPrefix) + count_text + joiner +
                    counters_.bytes_text() + " Byte");
    result_.file_count = counters_.files();
    result_.byte_count = counters_.bytes();
    host_.AppendLog(std::string(run_texts::kRule));
    if (settings_.dry_run)
        host_.AppendLog(std::string(run_texts::kCheckRunEndRow));
    host_.AppendLog("");
}

void RunController::ProcessFolder(const std::string& folder) {
    const RunParts run{host_,  tables_, settings_,       tuning_,       selection_, counters_,
                       stats_, result_, stop_requested_, prepare_pool_, closer_,    plan_};
    TreeWalk(run, folder).Walk();
}

}  // namespace velmora
