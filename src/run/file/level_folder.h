// The level's folder, opened before its first file (where its leftovers are looked for, or else
// at that file) and held for the rest of the level: the files are reached through it, so a name
// on the way that changes (a folder swapped for a link, say) never leads a read or a rewrite out
// of the tree.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "fs/folder_ref.h"

namespace velmora {

class LevelFolder {
  public:
    // path: the level's folder, as the host names it; root: the tree's folder of the walk, held
    // for the whole walk (null where it could not be opened), whose path is root_path.
    LevelFolder(std::string path, const FolderRef* root, const std::string& root_path)
        : path_(std::move(path)), root_(root), root_path_(root_path) {}

    const std::string& path() const { return path_; }
    // The folder, opened at the first call: beneath the tree's folder where it is in the tree.
    // Throws PlatformError where it cannot be opened.
    const FolderRef& Get();
    // The same, for what outlives the level: the rewrites waiting for their renames, the folders
    // whose entries are not yet synced. The walk's root lives as long as the walk.
    std::shared_ptr<const FolderRef> Shared();
    // The folder once Get has opened it; null before.
    const FolderRef* opened() const { return folder_; }

  private:
    const std::string path_;
    const FolderRef* const root_;
    const std::string& root_path_;
    std::shared_ptr<FolderRef> own_;  // the level's folder, when it is not the root
    const FolderRef* folder_ = nullptr;
};

}  // namespace velmora
