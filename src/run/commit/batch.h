// A batch of rewrites waiting for their renames, and the work done on it away from the walk: its
// sync to the disk and its renames. Nothing here shows anything or reads the run's state, so
// that the sync and the renames may run on threads of their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"

namespace velmora {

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
    bool level_ended = false;            // its level ended at an earlier file: it was not renamed

    // The file kept its bytes for a reason of its own (another program changed or removed it
    // meanwhile): the files after it go on.
    bool Kept() const {
        return error && (error->number() == kErrFileKept || error->number() == kErrFileNotFound);
    }
    // The batch stopped at the file: the files after it stay as they were.
    bool Stopped() const { return error && !Kept(); }
};

// A batch after its sync, and after its renames where a thread of their own made them: one
// outcome for each file up to the one that stopped the batch.
struct SyncedBatch {
    std::vector<WaitingRewrite> files;
    bool all_synced = false;  // every file system of the batch synced at once
    std::vector<RenameOutcome> outcomes;
};

// The file systems (devices) of a batch's rewrites, in their first file's order; files whose
// bytes stay have nothing to sync.
std::vector<unsigned long long> DevicesOf(const std::vector<WaitingRewrite>& batch);

// One folder of the batch on each of the devices.
std::vector<std::shared_ptr<const FolderRef>> FoldersOn(
    const std::vector<WaitingRewrite>& batch, const std::vector<unsigned long long>& devices);

// The new bytes of a batch on the disk, by one sync of each file system it is on. False where
// one failed: its files are then synced one by one, so that the error falls to its file.
bool SyncFileSystems(std::vector<std::shared_ptr<const FolderRef>> folders);

// Puts the files of a synced batch in place in their order, up to the first failure other than a
// file that another program changed or removed meanwhile, or an access error, which ends only the
// level of its file; the files after the failure stay as they were. A file that failed loses its
// temporary file (the outcome names it where it could not go). The files of the levels that
// ended (ended: their folders, and those of the access errors met here) are not renamed. One
// outcome for each file up to the failure. Touches nothing but the files and the context's
// closer.
std::vector<RenameOutcome> RenameBatch(std::vector<WaitingRewrite>& batch, bool all_synced,
                                       const RewriteContext& context,
                                       std::vector<const FolderRef*> ended);

// RenameBatch, or what stands in for it in a test of the committer.
using RenameStep = std::function<std::vector<RenameOutcome>(
    std::vector<WaitingRewrite>&, bool, const RewriteContext&, std::vector<const FolderRef*>)>;

}  // namespace velmora
