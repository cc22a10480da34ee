// The folders renamed into whose entries are not yet known to be on the disk, and their sync:
// one sync of each file system they are on, at most kUnsyncedFolders of them held at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "fs/folder_ref.h"

namespace velmora {

class ChangedFolders {
  public:
    // Folders renamed into whose entries are not yet synced, at most: each is held open.
    static constexpr std::size_t kUnsyncedFolders = 64;

    // A folder renamed into (or written in place), whose entries go on the disk by a later sync.
    void Changed(const std::shared_ptr<const FolderRef>& folder, unsigned long long device);
    // A batch's sync of these file systems begins: the renames made so far come before it, so
    // it puts their folders' entries on the disk too.
    void SyncBegins(std::vector<unsigned long long> devices);
    // That sync has ended: where every file system synced, the folders renamed into before it
    // began, on its file systems, need no sync of their own.
    void SyncEnded(bool all_synced);
    bool Many() const { return folders_.size() >= kUnsyncedFolders; }
    // The entries of every folder renamed into on the disk: one sync of each file system they
    // are on, or where that fails, folder by folder, so that the error falls to its folder.
    void SyncAll();
    void Clear();

  private:
    struct Folder {
        unsigned long long device = 0;
        std::shared_ptr<const FolderRef> folder;
    };
    std::vector<Folder> folders_;
    std::vector<unsigned long long> syncing_devices_;  // the file systems the sync covers
    std::size_t changed_before_sync_ = 0;              // the folders renamed into before it began
};

}  // namespace velmora
