/*
 * Keeps the list of folders whose new entries still need a sync, and shortens it in two ways: a
 * batch's sync takes off the folders it covered, and SyncAll syncs whatever is left. SyncBegins
 * marks the front of the list by its length and SyncEnded looks only at that front, so the two
 * calls go in pairs.
 */
#include "run/commit/folder_sync.h"

#include <algorithm>
#include <utility>

#include "fs/rewrite.h"

namespace velmora {

void ChangedFolders::Changed(const std::shared_ptr<const FolderRef>& folder,
                             unsigned long long device) {
    if (folders_.empty() || folders_.back().folder != folder)
        folders_.push_back({device, folder});
}

void ChangedFolders::SyncBegins(std::vector<unsigned long long> devices) {
    syncing_devices_ = std::move(devices);
    changed_before_sync_ = folders_.size();
}

void ChangedFolders::SyncEnded(bool all_synced) {
    if (all_synced) {
        const auto synced_end = folders_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                       changed_before_sync_, folders_.size()));
        // With folders on devices 1, 2, 1 at the front and a sync of device 1, the folder on 2
        // moves to the start and the other two are erased.
        const auto still =
            std::stable_partition(folders_.begin(), synced_end, [&](const Folder& folder) {
                return std::find(syncing_devices_.begin(), syncing_devices_.end(), folder.device) ==
                       syncing_devices_.end();
            });
        folders_.erase(still, synced_end);
    }
    changed_before_sync_ = 0;
    syncing_devices_.clear();
}

void ChangedFolders::SyncAll() {
    std::vector<Folder> folders = std::move(folders_);
    folders_.clear();
    // With the mark at 0, a sync still under way takes nothing off the list when it ends.
    changed_before_sync_ = 0;
    std::vector<unsigned long long> synced;
    std::vector<unsigned long long> failed;
    for (const Folder& changed : folders) {
        const unsigned long long device = changed.device;
        if (std::find(synced.begin(), synced.end(), device) != synced.end())
            continue;
        if (std::find(failed.begin(), failed.end(), device) == failed.end()) {
            if (SyncFileSystemOf(*changed.folder) == 0) {
                synced.push_back(device);
                continue;
            }
            // A device that failed once is not tried again: each of its folders goes to SyncFolder
            // instead.
            failed.push_back(device);
        }
        SyncFolder(*changed.folder);
    }
}

void ChangedFolders::Clear() {
    folders_.clear();
    syncing_devices_.clear();
    changed_before_sync_ = 0;
}

}  // namespace velmora
