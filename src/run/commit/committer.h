// The committer: the one owner of the rewrites that wait for their renames, of the threads
// that sync and rename them, and of what those threads hand back. It shows nothing: what each
// file came to goes to a sink (the run's report) at the moment it is known, in the files' order.
//
// The states of a batch, and the moves between them (all made on the walk's thread):
//   made      files added one by one (Add), until kBatchFiles files or kBatchBytes new bytes
//   syncing   its file systems synced on a thread of its own, while the next batch is made
//   renaming  (a committer that renames on a thread) its renames made on a thread of their
//             own, while the next batch is synced and the one after it made
//   settled   each file's outcome handed to the sink, in the batch's order
// A full batch moves every batch on by one: the renaming one settles, the syncing one is renamed
// (on its thread, or here, and settles), the made one starts its sync. Drain moves them all to
// settled, the made one synced and renamed here. Where a file stops its batch (an error other
// than a file that another program changed or removed), every file after it, in this batch and
// in those after it, is dropped with its temporary file, and the error goes on; but an access
// error at a file of a level walked before ends only that level: its message, and the files of
// that level after it, in this batch and in those after it, are never renamed. So at most two
// batches wait, three with the renames' thread, each waiting file holding one descriptor (the
// file read). Created, used and ended on the walk's thread; its end waits for its threads.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fs/rewrite.h"
#include "run/commit/batch.h"
#include "run/commit/folder_sync.h"

namespace velmora {

// Where the committer hands what each file came to, as it is known.
class CommitSink {
  public:
    virtual ~CommitSink() = default;
    // A file of a batch, in the batch's order: renamed (outcome without error; leftover names
    // old bytes it could not remove), its bytes kept as they were (file.bytes_kept), or left as
    // it was because another program changed or removed it meanwhile (outcome.Kept()).
    virtual void Settled(const WaitingRewrite& file, const RenameOutcome& outcome) = 0;
    // The batch stopped at file (outcome.Stopped()): the new bytes of it and of every file after
    // it (not_written) are not written. The files after it are dropped next.
    virtual void Stopped(const WaitingRewrite& file, const RenameOutcome& outcome,
                         long long not_written) = 0;
    // A dropped rewrite's temporary file that could not be removed (errno value error).
    virtual void NotDropped(const std::string& temporary, int error) = 0;
    // The files after the one that stopped the batch are dropped; its error goes on next.
    virtual void StoppedAt(const WaitingRewrite& file) = 0;
    // An access error (outcome) at a file of a level walked before: that level ends at it, as
    // it would have, had it met the error itself; the files of the others go on.
    virtual void LevelEndedAt(const WaitingRewrite& file, const RenameOutcome& outcome) = 0;
    // A file whose level ended at an earlier file: nothing of it counts (its temporary file is
    // dropped next).
    virtual void NeverReached(const WaitingRewrite& file) = 0;
};

// The folder of the level under way, as that level knows it (null before it has opened it).
using LevelFolderOf = std::function<const FolderRef*()>;

class Committer {
  public:
    // A batch is full at this many files, or this many new bytes.
    static constexpr std::size_t kBatchFiles = 128;
    static constexpr std::size_t kBatchBytes = std::size_t{8} << 20;

    // context: what the renames need (the closer, the backups' suffix), for the committer's
    // life. rename_on_thread: each synced batch is renamed on a thread of its own. rename: the
    // renames of a batch (RenameBatch; a test puts its own in).
    Committer(const RewriteContext& context, bool rename_on_thread,
              RenameStep rename = RenameBatch);
    // Waits for the sync and the renames under way; what still waits is dropped.
    ~Committer();
    Committer(const Committer&) = delete;
    Committer& operator=(const Committer&) = delete;

    // The file waits for its rename (or, with bytes_kept, for its row); a full batch moves on.
    void Add(WaitingRewrite file, CommitSink& sink);
    // Every waiting file synced, renamed and settled, in its order.
    void Drain(CommitSink& sink);
    // Files wait: in the batch being made, syncing or being renamed.
    bool AnyWaiting() const;
    // Where the disk is full: the waiting rewrites are put in place (the files they replace free
    // their space) and the closer is waited for. False when nothing waited.
    bool ReleaseSpace(CommitSink& sink);

    // The level under way from now on; returns the one before, for when this one ends. A file
    // of this level that an access error stops stops its batch, and the error goes on to this
    // level; at a file of a level walked before, it ends only that level.
    LevelFolderOf EnterLevel(LevelFolderOf folder) {
        return std::exchange(level_, std::move(folder));
    }

    // The folders renamed into, or written in place, whose entries are not yet on the disk.
    ChangedFolders& changed_folders() { return changed_; }
    const RewriteContext& context() const { return context_; }

  private:
    void Advance(CommitSink& sink);
    void RenameSyncing(bool on_thread, CommitSink& sink);
    void SettleRenamed(CommitSink& sink);
    void Settle(std::vector<WaitingRewrite>& batch, const std::vector<RenameOutcome>& outcomes,
                CommitSink& sink);
    [[noreturn]] void Stop(std::vector<WaitingRewrite>& batch, std::size_t at,
                           const RenameOutcome& outcome, CommitSink& sink);
    bool OfLevelUnderWay(const WaitingRewrite& file) const;
    void EndLevelAt(const WaitingRewrite& file, const RenameOutcome& outcome, CommitSink& sink);
    std::vector<const FolderRef*> EndedLevels() const;
    static void NeverReached(WaitingRewrite& file, CommitSink& sink);
    std::vector<WaitingRewrite> TakeBatch();
    std::vector<WaitingRewrite> TakeLater();
    static void Drop(WaitingRewrite& file, CommitSink& sink);

    const RewriteContext context_;
    const bool rename_on_thread_;
    const RenameStep rename_;
    ChangedFolders changed_;
    LevelFolderOf level_;
    // The folders of levels that ended at a file of theirs while it waited for its rename: their
    // later files are not renamed. Held, so that no later level's folder takes their place.
    std::vector<std::shared_ptr<const FolderRef>> ended_levels_;
    std::vector<WaitingRewrite> batch_;  // made
    std::size_t bytes_ = 0;              // the new bytes of the batch being made
    // The batches on their threads. Declared last, so that a sync or renames still running are
    // waited for before the rest goes.
    std::future<SyncedBatch> syncing_;
    std::future<SyncedBatch> renaming_;
};

}  // namespace velmora
