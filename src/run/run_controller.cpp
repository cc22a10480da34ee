#include "run/run_controller.h"

#include <algorithm>
#include <limits>

#include "run/prepare_threads.h"
#include "run/walker_texts.h"
#include "tables/codepage.h"

namespace velmora {

RunController::RunController(RunHost& host, TableState& tables) : host_(host), tables_(tables) {}

RunController::~RunController() = default;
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

}  // namespace

RunResult RunController::Run() {
    result_ = RunResult{};

    // The counters start at zero.
    file_count_ = 0;
    byte_count_ = 0;
    byte_count_text_ = "0";
    host_.ShowFileCount("0");
    host_.ShowByteCount(byte_count_text_);

    // The window shows the run.
    running_ = true;
    host_.ShowRunState(RunState::kRunning);

    // The run's header rows.
    const RunOptions options = host_.ReadRunOptions();
    AppendHeader(host_, options);

    // The files selected now are the ones every folder of the walk processes.
    remembered_names_ = host_.SelectedFileNames();
    selection_count_ = static_cast<std::int16_t>(
        std::min<std::size_t>(remembered_names_.size(), std::numeric_limits<std::int16_t>::max()));

    // Several files and subfolders: the question whether to stay in this folder.
    bool cancelled = false;
    if (selection_count_ > 1 && options.include_subfolders) {
        const Answer answer = host_.AskYesNoCancel(
            run_texts::SeveralFilesWarning(static_cast<long long>(remembered_names_.size())),
            MessageIcon::kQuestion, kAppTitle);
        if (answer == Answer::kYes) {
            host_.UncheckOption(OptionBox::kSubfolder);
        } else if (answer == Answer::kCancel) {
            cancelled = true;
        }
    }

    if (!cancelled) {
        result_.completed = true;
        // The file list as the disk has it, and no stop left over from before.
        host_.SyncFileList();
        const std::string start_folder = options.start_folder;
        stop_requested_ = false;
        // The walk.
        try {
            ProcessFolder(start_folder);
        } catch (const ProgramEnded&) {
            // The program has ended: no totals, no end state.
            running_ = false;
            result_.program_ended = true;
            return result_;
        }
        // The file list as the run left the disk.
        host_.SyncFileList();
        // The totals.
        const std::string count_text = std::to_string(file_count_);
        const std::string word = run_texts::FilesWord(count_text);
        host_.ShowFilesWord(word);
        const std::string joiner = word == "Datoteke" ? " datoteke = " : " datoteka = ";
        host_.AppendLog(std::string(run_texts::kRule));
        host_.AppendLog(std::string(run_texts::kTotalsPrefix) + count_text + joiner +
                        byte_count_text_ + " Byte");
        host_.AppendLog(std::string(run_texts::kRule));
        host_.AppendLog("");
    }

    // Back to idle, with the one-run options unchecked.
    host_.UncheckOption(OptionBox::kSubfolder);
    host_.UncheckOption(OptionBox::kTag);
    host_.ShowRunState(RunState::kIdle);
    running_ = false;
    return result_;
}

}  // namespace velmora
