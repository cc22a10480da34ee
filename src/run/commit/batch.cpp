#include "run/commit/batch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "fs/attributes.h"

namespace velmora {

std::vector<unsigned long long> DevicesOf(const std::vector<WaitingRewrite>& batch) {
    std::vector<unsigned long long> devices;
    for (const WaitingRewrite& file : batch) {
        if (file.bytes_kept)
            continue;  // nothing of it to sync
        if (std::find(devices.begin(), devices.end(), file.identity.device) == devices.end())
            devices.push_back(file.identity.device);
    }
    return devices;
}

std::vector<std::shared_ptr<const FolderRef>> FoldersOn(
    const std::vector<WaitingRewrite>& batch, const std::vector<unsigned long long>& devices) {
    std::vector<std::shared_ptr<const FolderRef>> folders;
    for (const unsigned long long device : devices) {
        for (const WaitingRewrite& file : batch) {
            if (file.identity.device == device) {
                folders.push_back(file.folder);
                break;
            }
        }
    }
    return folders;
}

bool SyncFileSystems(std::vector<std::shared_ptr<const FolderRef>> folders) {
    bool all_synced = true;
    for (const std::shared_ptr<const FolderRef>& folder : folders)
        all_synced = SyncFileSystemOf(*folder) == 0 && all_synced;
    return all_synced;
}

std::vector<RenameOutcome> RenameBatch(std::vector<WaitingRewrite>& batch, bool all_synced,
                                       const RewriteContext& context,
                                       std::vector<const FolderRef*> ended) {
    std::size_t synced = 0;
    int sync_error = 0;
    for (; synced < batch.size(); ++synced) {
        if (all_synced)
            batch[synced].rewrite.MarkSynced();
        else if ((sync_error = batch[synced].rewrite.Sync()) != 0)
            break;
    }
    std::vector<RenameOutcome> outcomes;
    outcomes.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        WaitingRewrite& file = batch[i];
        RenameOutcome& outcome = outcomes.emplace_back();
        const FolderRef& folder = *file.folder;
        // A level ended at an earlier file of its folder: the files after it stay as they were,
        // as that level never came to them.
        if (std::find(ended.begin(), ended.end(), &folder) != ended.end()) {
            outcome.level_ended = true;
            continue;
        }
        if (file.bytes_kept)
            continue;
        const std::string temporary = file.rewrite.temporary_name();
        try {
            if (i == synced)
                throw ErrorFromErrno(sync_error, file.path);
            outcome.leftover = CommitPreparedIn(folder, file.name, std::move(file.rewrite),
                                                file.identity, file.read_file, context);
        } catch (const PlatformError& error) {
            outcome.error = error;
            if (outcome.Kept())
                continue;
            // Its temporary file goes now (a sync that failed came before the commit, which
            // removes it itself); it is named only where it could not go.
            const int dropped = file.rewrite.DropNow();
            if (!temporary.empty() && (dropped != 0 || NameExists(folder, temporary)))
                outcome.temporary_left = folder.PathOf(temporary);
            // An access error ends only the level of the file; any other, the program.
            if (error.number() == kErrPathFileAccess) {
                ended.push_back(&folder);
                continue;
            }
            break;
        }
    }
    return outcomes;
}

}  // namespace velmora
