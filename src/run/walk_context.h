// What the levels of one walk share: owned by the run's controller and lent to each level, which
// reaches the window and the platform only through the host in it.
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
#include "run/prepare_threads.h"
#include "run/report/counters.h"
#include "run/run_host.h"
#include "run/run_result.h"
#include "run/run_tuning.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class Committer;
class RunReport;

struct WalkContext {
    WalkContext(RunHost& run_host, TableState& table_state, const RunTuning& run_tuning)
        : host(run_host), tables(table_state), tuning(run_tuning) {}

    RunHost& host;
    // The working tables: each level sets their entry 0 to the search and the replacement text
    // (SetSearchEntries) and converts with a copy of them.
    TableState& tables;
    // StopRequested: set by cmdExit during a run and by any key press (or SIGINT in vlm).
    std::atomic<bool> stop_requested{false};
    RunResult result;

    // What the run was started as: a check run that writes nothing, and the backups' suffix.
    bool dry_run = false;
    std::string backup_suffix;
    // The check of each file's letters against the old table.
    bool table_check = false;

    // The files selected when the run started: every folder of the walk takes them.
    std::int16_t selection_count = 0;
    std::vector<std::string> remembered_names;

    // The counters and the plan of the last folder, kept between runs.
    Counters counters{host};
    ConversionPlan plan;

    // The tree's folder while a walk runs: every level below reaches its own folder from it,
    // through no link. Empty where it could not be opened (the level meets that error itself).
    std::optional<FolderRef> walk_root;
    std::string walk_root_path;
    // The folders (device, inode) in which the walk has looked for the temporary files that a
    // killed run left: each once, whatever path leads to it again.
    std::set<std::pair<unsigned long long, unsigned long long>> swept_folders;

    // How the run is built, and what it counted of its own work.
    RunTuning tuning;
    RunStats stats;
    std::unique_ptr<PrepareThreads> prepare_pool;  // made at the first folder that uses it

    // Closes the replaced files' last references in the background; its end waits for them.
    Closer closer;

    // The rewrites of the walk waiting for their renames, while a walk runs; and the levels of
    // the walk under way.
    Committer* committer = nullptr;
    RunReport* report = nullptr;
    int levels = 0;
};

// One level of the walk over a folder: its subfolders (each a level of its own), then its files.
// Within the walk whose tree's folder the context holds.
void WalkFolder(WalkContext& walk, const std::string& folder);

}  // namespace velmora
