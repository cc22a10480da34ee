// Starting, stopping and finishing a run, and the folder walk it drives.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/closer.h"
#include "fs/folder_ref.h"
#include "run/run_host.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class PrepareThreads;

// "# ### ##0": digits from the right, blanks kept even where no digit stands before them.
std::string FormatByteCount(long long value);

struct RunResult {
    bool completed = false;          // the walk ran (not cancelled at the warning)
    bool level_ended_early = false;  // a message was shown or Cancel answered in a level
    bool stopped = false;            // the stop request ended the walk
    bool program_ended = false;      // an error ended the program (no totals)
};

class RunController {
  public:
    RunController(RunHost& host, TableState& tables);
    ~RunController();
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // cmdChange: a whole run, header to end state.
    RunResult Run();
    // cmdExit: stop while running; while idle the caller ends the program.
    void RequestStop() { stop_requested_ = true; }
    bool running() const { return running_; }

    // StopRequested: set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool>& stop_requested() { return stop_requested_; }

    // Threads that prepare the small files of a folder ahead of their turn (0: none). What a
    // run does, shows and writes is the same either way.
    void set_prepare_ahead(int threads) { prepare_threads_ = threads; }
    // For tests: each turn waits until the threads have prepared what they may ahead of it
    // (FilePreparer::Limits::in_step).
    void set_prepare_in_step(bool in_step) { prepare_in_step_ = in_step; }
    // Files whose prepared rewrite was put in place, and prepared rewrites dropped at the turn
    // (the file or the options had changed), over the controller's life.
    long long prepared_used() const { return prepared_used_; }
    long long prepared_dropped() const { return prepared_dropped_; }

    // The folder walk of one level; public for the tests of the walker.
    void ProcessFolder(const std::string& folder);

    // Run state, kept between runs.
    std::int16_t selection_count() const { return selection_count_; }
    const std::vector<std::string>& remembered_names() const { return remembered_names_; }
    long long file_count() const { return file_count_; }
    long long byte_count() const { return byte_count_; }
    const ConversionPlan& plan() const { return plan_; }

  private:
    friend class FolderLevel;  // one level of ProcessFolder (process_folder.cpp)

    RunHost& host_;
    TableState& tables_;
    std::atomic<bool> stop_requested_{false};
    bool running_ = false;
    std::int16_t selection_count_ = 0;
    std::vector<std::string> remembered_names_;
    long long file_count_ = 0;
    long long byte_count_ = 0;
    std::string byte_count_text_ = "0";
    ConversionPlan plan_;
    RunResult result_;
    // The tree's folder while a walk runs, held by its outermost level.
    const FolderRef* walk_root_ = nullptr;
    std::string walk_root_path_;
    int prepare_threads_ = 0;
    bool prepare_in_step_ = false;
    long long prepared_used_ = 0;
    long long prepared_dropped_ = 0;
    std::unique_ptr<PrepareThreads> prepare_pool_;  // made at the first folder that uses it
    // Closes the replaced files' last references in the background; its end waits for them.
    Closer closer_;
};

}  // namespace velmora
