// Starting, stopping and finishing a run, and the folder walk it drives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "run/byte_count.h"
#include "run/run_host.h"
#include "run/run_tuning.h"
#include "run/walk_context.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class RunController {
  public:
    RunController(RunHost& host, TableState& tables,
                  const RunTuning& tuning = RunTuning::ForThisMachine());
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // cmdChange: a whole run, header to end state.
    RunResult Run();
    // cmdExit: stop while running; while idle the caller ends the program.
    void RequestStop() { walk_.stop_requested = true; }
    bool running() const { return running_; }

    // StopRequested: set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool>& stop_requested() { return walk_.stop_requested; }

    // How the run is built, and what it counted of its own work over the controller's life.
    const RunTuning& tuning() const { return walk_.tuning; }
    const RunStats& stats() const { return walk_.stats; }

    // The folder walk from this folder down, as the run starts it; public for the tests of the
    // walker.
    void ProcessFolder(const std::string& folder);

    // Run state, kept between runs.
    std::int16_t selection_count() const { return walk_.selection_count; }
    const std::vector<std::string>& remembered_names() const { return walk_.remembered_names; }
    long long file_count() const { return walk_.counters.files(); }
    long long byte_count() const { return walk_.counters.bytes(); }
    const ConversionPlan& plan() const { return walk_.plan; }

  private:
    RunHost& host_;
    bool running_ = false;
    WalkContext walk_;
};

}  // namespace velmora
