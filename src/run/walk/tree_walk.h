// The walk of a tree of folders: the tree's folder held for all its levels, each folder swept of
// its leftovers once, the committer and the report that the levels share, and the levels
// themselves, each folder's subfolders before its files (walk/level.h). Whatever way the walk
// ends, its files still waiting are put in place or dropped before the folders they are in go.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fs/closer.h"
#include "fs/folder_ref.h"
#include "run/ahead/prepare_threads.h"
#include "run/commit/committer.h"
#include "run/report/counters.h"
#include "run/report/run_report.h"
#include "run/run_host.h"
#include "run/run_options.h"
#include "run/run_result.h"
#include "run/run_tuning.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

// The files selected when the run started: every folder of the walk takes them.
struct Selection {
    std::int16_t count = 0;
    std::vector<std::string> names;
};

// What the run's controller lends each of its walks, which owns none of it.
struct RunParts {
    RunHost& host;
    // The working tables: each level sets their entry 0 to the search and the replacement text
    // (SetSearchEntries) and converts with a copy of them.
    TableState& tables;
    const RunSettings& settings;
    const RunTuning& tuning;
    const Selection& selection;
    Counters& counters;
    RunStats& stats;
    RunResult& result;
    // Set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool>& stop_requested;
    // The threads that prepare files ahead, made at the first folder that uses them.
    std::unique_ptr<PrepareThreads>& prepare_pool;
    // Closes the replaced files' last references in the background.
    Closer& closer;
    // The plan of the last level, kept between runs.
    ConversionPlan& last_plan;
};

class TreeWalk {
  public:
    TreeWalk(const RunParts& run, const std::string& folder);
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // The walk from the tree's folder down, to its end: the last renames, and every folder's
    // entries on the disk.
    void Walk();
    // One level of the walk below the tree's folder, with its own subfolders.
    void WalkBelow(const std::string& folder);

    const RunParts& run() const { return run_; }
    RunReport& report() { return report_; }
    Committer& committer() { return committer_; }
    // The tree's folder while the walk runs: every level below reaches its own folder from it,
    // through no link. Null where it could not be opened (the level meets that error itself).
    const FolderRef* root() const { return root_ ? &*root_ : nullptr; }
    const std::string& root_path() const { return root_path_; }
    // The folders (device, inode) in which the walk has looked for the temporary files that a
    // killed run left: each once, whatever path leads to it again.
    std::set<std::pair<unsigned long long, unsigned long long>>& swept_folders() {
        return swept_folders_;
    }

  private:
    const RunParts& run_;
    const std::string folder_;
    // Declared before the committer, which may hold rewrites in it.
    std::optional<FolderRef> root_;
    std::string root_path_;
    std::set<std::pair<unsigned long long, unsigned long long>> swept_folders_;
    Committer committer_;
    RunReport report_;
};

}  // namespace velmora
