#include "run/commit/committer.h"

#include <algorithm>
#include <utility>

#include "base/platform_error.h"
#include "fs/closer.h"

namespace velmora {

Committer::Committer(const RewriteContext& context, bool rename_on_thread, RenameStep rename)
    : context_(context), rename_on_thread_(rename_on_thread), rename_(std::move(rename)) {}

Committer::~Committer() {
    for (std::future<SyncedBatch>* batch : {&renaming_, &syncing_}) {
        if (batch->valid())
            batch->wait();
        *batch = {};
    }
    changed_.SyncEnded(false);
    batch_.clear();
    bytes_ = 0;
    changed_.Clear();
}

void Committer::Add(WaitingRewrite file, CommitSink& sink) {
    if (!file.bytes_kept)
        bytes_ += static_cast<std::size_t>(file.length);
    batch_.push_back(std::move(file));
    if (batch_.size() >= kBatchFiles || bytes_ >= kBatchBytes)
        Advance(sink);
}

bool Committer::AnyWaiting() const {
    return !batch_.empty() || syncing_.valid() || renaming_.valid();
}

// The batch being renamed settles, then the one being synced is renamed, then the one being
// made, synced and renamed here.
void Committer::Drain(CommitSink& sink) {
    SettleRenamed(sink);
    RenameSyncing(false, sink);
    if (batch_.empty())
        return;
    std::vector<WaitingRewrite> batch = TakeBatch();
    const std::vector<unsigned long long> devices = DevicesOf(batch);
    const bool all_synced = SyncFileSystems(FoldersOn(batch, devices));
    const std::vector<RenameOutcome> outcomes = rename_(batch, all_synced, context_, EndedLevels());
    Settle(batch, outcomes, sink);
}

bool Committer::ReleaseSpace(CommitSink& sink) {
    if (!AnyWaiting())
        return false;
    Drain(sink);
    if (context_.closer != nullptr)
        context_.closer->Finish();
    return true;
}

// A full batch: the one before it is renamed, and its own sync starts on a thread of its own
// while the walk makes the next one. A batch is renamed only after its sync has ended. A
// committer that renames on a thread renames it there as well, in its order, while the walk
// makes the next batch and the batch after it is synced; its files settle when that next batch
// is full too. Otherwise it is renamed, and settles, right away.
void Committer::Advance(CommitSink& sink) {
    SettleRenamed(sink);
    RenameSyncing(rename_on_thread_, sink);
    std::vector<WaitingRewrite> batch = TakeBatch();
    std::vector<unsigned long long> devices = DevicesOf(batch);
    std::vector<std::shared_ptr<const FolderRef>> folders = FoldersOn(batch, devices);
    changed_.SyncBegins(std::move(devices));
    syncing_ = std::async(std::launch::async,
                          [batch = std::move(batch), folders = std::move(folders)]() mutable {
                              SyncedBatch synced;
                              synced.all_synced = SyncFileSystems(std::move(folders));
                              synced.files = std::move(batch);
                              return synced;
                          });
}

// The batch whose sync is under way, once the sync has ended: renamed on a thread of its own,
// or here, and settled.
void Committer::RenameSyncing(bool on_thread, CommitSink& sink) {
    if (!syncing_.valid())
        return;
    SyncedBatch synced = syncing_.get();
    changed_.SyncEnded(synced.all_synced);
    if (on_thread) {
        renaming_ = std::async(std::launch::async, [this, synced = std::move(synced),
                                                    ended = EndedLevels()]() mutable {
            synced.outcomes = rename_(synced.files, synced.all_synced, context_, std::move(ended));
            return std::move(synced);
        });
        return;
    }
    const std::vector<RenameOutcome> outcomes =
        rename_(synced.files, synced.all_synced, context_, EndedLevels());
    Settle(synced.files, outcomes, sink);
}

// The batch renamed on its thread, once its renames have ended.
void Committer::SettleRenamed(CommitSink& sink) {
    if (!renaming_.valid())
        return;
    SyncedBatch renamed = renaming_.get();
    Settle(renamed.files, renamed.outcomes, sink);
}

void Committer::Settle(std::vector<WaitingRewrite>& batch,
                       const std::vector<RenameOutcome>& outcomes, CommitSink& sink) {
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        WaitingRewrite& file = batch[i];
        const RenameOutcome& outcome = outcomes[i];
        if (outcome.level_ended) {
            NeverReached(file, sink);
            continue;
        }
        if (outcome.Stopped()) {
            if (outcome.error->number() == kErrPathFileAccess && !OfLevelUnderWay(file)) {
                EndLevelAt(file, outcome, sink);
                continue;
            }
            Stop(batch, i, outcome, sink);
        }
        if (!file.bytes_kept && !outcome.error)
            changed_.Changed(file.folder, file.identity.device);
        sink.Settled(file, outcome);
    }
    if (changed_.Many())
        changed_.SyncAll();
}

// The files from the one at `at` on stay as they were (those of the batches after it too):
// their temporary files go, and the error goes on.
void Committer::Stop(std::vector<WaitingRewrite>& batch, std::size_t at,
                     const RenameOutcome& outcome, CommitSink& sink) {
    std::vector<WaitingRewrite> later = TakeLater();
    long long not_written = 0;
    for (std::size_t j = at; j < batch.size(); ++j)
        not_written += batch[j].counted_bytes;
    for (const WaitingRewrite& other : later)
        not_written += other.counted_bytes;
    sink.Stopped(batch[at], outcome, not_written);
    for (std::size_t j = at + 1; j < batch.size(); ++j)
        Drop(batch[j], sink);
    for (WaitingRewrite& other : later)
        Drop(other, sink);
    sink.StoppedAt(batch[at]);
    throw *outcome.error;
}

bool Committer::OfLevelUnderWay(const WaitingRewrite& file) const {
    return level_ && file.folder.get() == level_();
}

// The level of a folder walked before ends at this file, as it would have met its error: the
// file's message, and the later files of that level, in the batch being made here and, through
// the ended levels, in the batches already on their way, are never renamed.
void Committer::EndLevelAt(const WaitingRewrite& file, const RenameOutcome& outcome,
                           CommitSink& sink) {
    sink.LevelEndedAt(file, outcome);
    ended_levels_.push_back(file.folder);
    std::vector<WaitingRewrite> kept;
    for (WaitingRewrite& other : batch_) {
        if (other.folder == file.folder)
            NeverReached(other, sink);
        else
            kept.push_back(std::move(other));
    }
    batch_ = std::move(kept);
    bytes_ = 0;
    for (const WaitingRewrite& other : batch_)
        bytes_ += static_cast<std::size_t>(other.length);
}

std::vector<const FolderRef*> Committer::EndedLevels() const {
    std::vector<const FolderRef*> folders;
    for (const std::shared_ptr<const FolderRef>& folder : ended_levels_)
        folders.push_back(folder.get());
    return folders;
}

// A file its level never came to, as it ended before: nothing of it counts, and its temporary
// file goes.
void Committer::NeverReached(WaitingRewrite& file, CommitSink& sink) {
    sink.NeverReached(file);
    if (!file.bytes_kept)
        Drop(file, sink);
}

std::vector<WaitingRewrite> Committer::TakeBatch() {
    std::vector<WaitingRewrite> batch = std::move(batch_);
    batch_.clear();
    bytes_ = 0;
    return batch;
}

// The files waiting after a batch that stopped: the batch being synced, once its sync has
// ended, and the one being made.
std::vector<WaitingRewrite> Committer::TakeLater() {
    std::vector<WaitingRewrite> later;
    if (syncing_.valid()) {
        later = syncing_.get().files;
        changed_.SyncEnded(false);
    }
    for (WaitingRewrite& file : TakeBatch())
        later.push_back(std::move(file));
    return later;
}

// A waiting rewrite that will not be renamed: its temporary file goes, or is named.
void Committer::Drop(WaitingRewrite& file, CommitSink& sink) {
    const std::string temporary = file.folder->PathOf(file.rewrite.temporary_name());
    if (const int err = file.rewrite.DropNow())
        sink.NotDropped(temporary, err);
}

}  // namespace velmora
