// Starting, stopping and finishing a run, and the folder walk it drives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "run/byte_count.h"
#include "run/run_host.h"
#include "run/walk_context.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class RunController {
  public:
    RunController(RunHost& host, TableState& tables);
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // cmdChange: a whole run, header to end state.
    RunResult Run();
    // cmdExit: stop while running; while idle the caller ends the program.
    void RequestStop() { walk_.stop_requested = true; }
    bool running() const { return running_; }

    // StopRequested: set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool>& stop_requested() { return walk_.stop_requested; }

    // Threads that prepare the small files of a folder ahead of their turn (0: none; by default
    // DefaultPrepareThreads of the processors). What a run does, shows and writes is the same
    // either way.
    void set_prepare_ahead(int threads) { walk_.prepare_threads = threads; }
    // For tests: each turn waits until the threads have prepared what they may ahead of it
    // (FilePreparer::Limits::in_step).
    void set_prepare_in_step(bool in_step) { walk_.prepare_in_step = in_step; }
    // For tests: files larger than `above` bytes are converted as a stream read `chunk` bytes at
    // a time (by default both kStreamChunkBytes).
    void set_stream_limits(std::size_t above, std::size_t chunk) {
        walk_.stream_above = above;
        walk_.stream_chunk = chunk;
    }
    // Files whose prepared rewrite was put in place, and prepared rewrites dropped at the turn
    // (the file or the options had changed), over the controller's life.
    long long prepared_used() const { return walk_.prepared_used; }
    long long prepared_dropped() const { return walk_.prepared_dropped; }
    int prepare_ahead() const { return walk_.prepare_threads; }

    // The folder walk from this folder down, as the run starts it; public for the tests of the
    // walker.
    void ProcessFolder(const std::string& folder);

    // Run state, kept between runs.
    std::int16_t selection_count() const { return walk_.selection_count; }
    const std::vector<std::string>& remembered_names() const { return walk_.remembered_names; }
    long long file_count() const { return walk_.file_count; }
    long long byte_count() const { return walk_.byte_count; }
    const ConversionPlan& plan() const { return walk_.plan; }

  private:
    RunHost& host_;
    bool running_ = false;
    WalkContext walk_;
};

}  // namespace velmora
