// What the levels of one walk share: owned by the run's controller and lent to each level, which
// reaches the window and the platform only through the host in it.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/platform_error.h"
#include "fs/closer.h"
#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "run/own_table.h"
#include "run/prepare_threads.h"
#include "run/run_host.h"
#include "run/stream_file.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

struct RunResult {
    bool completed = false;          // the walk ran (not cancelled at the warning)
    bool level_ended_early = false;  // a message was shown or Cancel answered in a level
    bool stopped = false;            // the stop request ended the walk
    bool program_ended = false;      // an error ended the program (no totals)
    // The counts of the totals row, once the run has written it.
    long long file_count = 0;
    long long byte_count = 0;
};

// A rewrite waiting for its rename, with what the counters got from its file. Its folder is
// declared first, so that it outlives the rest.
struct WaitingRewrite {
    std::shared_ptr<const FolderRef> folder;
    std::string name;
    std::string path;
    PreparedRewrite rewrite;
    FileIdentity identity;
    UniqueFd read_file;
    long long length = 0;
    long long counted_bytes = 0;  // what its file added to the byte counter
    long long file_count = 0;     // the file counter with its file
    // Its bytes stay as they are (the new bytes equal them): nothing to sync or rename, only
    // its row in its order.
    bool bytes_kept = false;
    // What its row says after its size (where its own table was found), or nothing.
    std::string note;
    // A row of its own after its row (a page that claims UTF-8 falsely), or nothing.
    std::string next_row;
};

// What the rename of one file of a batch came to, for its row or its message, shown in the
// batch's order once the whole batch is renamed.
struct RenameOutcome {
    std::optional<PlatformError> error;  // the file kept its bytes, or the batch stopped here
    std::string temporary_left;          // after such a stop: its temporary file, still there
    std::string leftover;                // the old bytes left under the hidden name: the message
    bool level_ended = false;  // its level ended at an earlier file: it was not renamed
};

// A batch after its sync, and after its renames where a thread of their own made them: one
// outcome for each file up to the one that stopped the batch.
struct SyncedBatch {
    std::vector<WaitingRewrite> files;
    bool all_synced = false;  // every file system of the batch synced at once
    std::vector<RenameOutcome> outcomes;
};

// A folder renamed into, on its device, whose entries are not yet known to be on the disk.
struct ChangedFolder {
    unsigned long long device = 0;
    std::shared_ptr<const FolderRef> folder;
};

// The rewrites of a walk made and waiting to be synced and renamed as one batch, over the
// folders of the walk; the batch before, whose sync runs on a thread of its own meanwhile; in a
// run that renames on a thread of its own, the batch before that one, being renamed; and the
// folders renamed into whose entries are not yet synced.
struct WaitingRewrites {
    std::vector<WaitingRewrite> files;
    std::size_t bytes = 0;                            // the new bytes of the files
    std::vector<unsigned long long> syncing_devices;  // the file systems the sync covers
    std::size_t changed_before_sync = 0;  // the changed folders renamed into before it began
    std::vector<ChangedFolder> changed_folders;
    // The folders of levels that ended at a file of theirs while it waited for its rename: their
    // later files are not renamed. Held, so that no later level's folder takes their place.
    std::vector<std::shared_ptr<const FolderRef>> ended_levels;
    int levels = 0;  // the levels of the walk under way
    // The batches on their threads. Declared last, so that a sync or renames still running are
    // waited for before the folders they work in go.
    std::future<SyncedBatch> synced;
    std::future<SyncedBatch> renamed;
};

struct WalkContext {
    WalkContext(RunHost& run_host, TableState& table_state) : host(run_host), tables(table_state) {}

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
    // The check of each file's letters against the old table, and the files it left.
    bool table_check = false;
    long long not_in_old_table = 0;
    // A check run's files that the ten-letter pass would leave with bytes the new code page
    // reads otherwise.
    long long misread_files = 0;
    // Whole pages left as they were: a character the new code page lacks in a file that is not
    // HTML, bytes that are not valid UTF-8.
    long long pages_kept = 0;
    // A run that takes each file's own table: the files it left (unsure, mixed, or a table
    // that does not fit the new one), and what became of each table's files.
    long long own_left = 0;
    OwnTablePlan own_plan;
    // Pages a run into "Unicode UTF-8" left with bytes from 0x80 up under a UTF-8 declaration.
    long long false_utf8 = 0;

    // The files selected when the run started: every folder of the walk takes them.
    std::int16_t selection_count = 0;
    std::vector<std::string> remembered_names;

    // The counters and the plan of the last folder, kept between runs.
    long long file_count = 0;
    long long byte_count = 0;
    std::string byte_count_text = "0";
    ConversionPlan plan;

    // The tree's folder while a walk runs: every level below reaches its own folder from it,
    // through no link. Empty where it could not be opened (the level meets that error itself).
    std::optional<FolderRef> walk_root;
    std::string walk_root_path;
    // The folders (device, inode) in which the walk has looked for the temporary files that a
    // killed run left: each once, whatever path leads to it again.
    std::set<std::pair<unsigned long long, unsigned long long>> swept_folders;

    // Files of a folder prepared ahead of their turn (0 threads: none).
    int prepare_threads = 0;
    std::size_t files_ahead = 64;  // prepared ahead at most
    // With threads to prepare files ahead, each synced batch is renamed on a thread of its own
    // too, while the walk makes the next batch and the batch after it is synced: a third batch
    // of files is then held open, so only where a run may hold enough descriptors.
    bool rename_on_thread = false;
    bool prepare_in_step = false;
    // Files larger than stream_above are converted as a stream read stream_chunk bytes at a time
    // (run/stream_file.h); tests set both lower, and above the largest file to read all whole.
    std::size_t stream_above = kStreamChunkBytes;
    std::size_t stream_chunk = kStreamChunkBytes;
    long long prepared_used = 0;
    long long prepared_dropped = 0;
    std::unique_ptr<PrepareThreads> prepare_pool;  // made at the first folder that uses it

    // Closes the replaced files' last references in the background; its end waits for them.
    Closer closer;

    // After the tree's folder, which the first waiting rewrites may be in.
    WaitingRewrites waiting;
};

// One level of the walk over a folder: its subfolders (each a level of its own), then its files.
// Within the walk whose tree's folder the context holds.
void WalkFolder(WalkContext& walk, const std::string& folder);

}  // namespace velmora
