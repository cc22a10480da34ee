// Starting, stopping and finishing a run: its header rows, the questions before it, the walk of
// its folders (walk/tree_walk.h) and its totals; and what a run keeps for the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/closer.h"
#include "run/ahead/prepare_threads.h"
#include "run/byte_count.h"
#include "run/report/counters.h"
#include "run/run_host.h"
#include "run/run_options.h"
#include "run/run_result.h"
#include "run/run_tuning.h"
#include "run/walk/tree_walk.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class RunController {
  public:
    // tuning: how every run of this controller is built (the product: ForThisMachine).
    RunController(RunHost& host, TableState& tables,
                  const RunTuning& tuning = RunTuning::ForThisMachine());
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // cmdChange: a whole run, header to end state.
    RunResult Run();
    // cmdExit: stop while running; while idle the caller ends the program.
    void RequestStop() { stop_requested_ = true; }
    bool running() const { return running_; }

    // StopRequested: set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool>& stop_requested() { return stop_requested_; }

    // How the runs are built, and what they counted of their own work over the controller's
    // life.
    const RunTuning& tuning() const { return tuning_; }
    const RunStats& stats() const { return stats_; }

    // ProcessFolder: the folder walk from this folder down, as the run starts it (the tests of
    // the walker start it alone).
    void ProcessFolder(const std::string& folder);

    // Run state, kept between runs.
    std::int16_t selection_count() const { return selection_.count; }
    const std::vector<std::string>& remembered_names() const { return selection_.names; }
    long long file_count() const { return counters_.files(); }
    long long byte_count() const { return counters_.bytes(); }
    const ConversionPlan& plan() const { return plan_; }

  private:
    bool CancelledBeforeWalk(const RunOptions& options);
    void ShowTotals();

    RunHost& host_;
    TableState& tables_;
    const RunTuning tuning_;
    bool running_ = false;
    std::atomic<bool> stop_requested_{false};
    RunResult result_;
    // What the run is: fixed at its start (a check run, backups, the table check).
    RunSettings settings_;
    Selection selection_;
    Counters counters_;
    RunStats stats_;
    // The plan of the last folder, kept between runs.
    ConversionPlan plan_;
    std::unique_ptr<PrepareThreads> prepare_pool_;  // made at the first folder that uses it
    // Closes the replaced files' last references in the background; its end waits for them.
    Closer closer_;
};

}  // namespace velmora
