/*
 * Picks one of three ways to reach the level's folder and caches the pointer only after success,
 * so a throwing open is tried again.
 */
#include "run/file/level_folder.h"

namespace velmora {

const FolderRef& LevelFolder::Get() {
    if (folder_ != nullptr)
        return *folder_;
    if (root_ == nullptr) {
        own_ = std::make_shared<FolderRef>(FolderRef::Open(path_));
        folder_ = own_.get();
        return *folder_;
    }
    if (path_ == root_path_) {
        folder_ = root_;
        return *folder_;
    }
    // The closing slash keeps siblings out: root /a/b does not match /a/bc, while /a/b/c opens c
    // beneath it.
    const std::string prefix =
        !root_path_.empty() && root_path_.back() == '/' ? root_path_ : root_path_ + "/";
    if (path_.size() > prefix.size() && path_.compare(0, prefix.size(), prefix) == 0) {
        own_ = std::make_shared<FolderRef>(
            FolderRef::OpenBeneath(*root_, path_.substr(prefix.size()), path_));
    } else {
        // A folder the host names outside the tree.
        own_ = std::make_shared<FolderRef>(FolderRef::Open(path_));
    }
    folder_ = own_.get();
    return *folder_;
}

std::shared_ptr<const FolderRef> LevelFolder::Shared() {
    const FolderRef& folder = Get();
    if (own_ && own_.get() == &folder)
        return own_;
    // The root is only lent: this pointer has no owner count and never deletes it.
    return std::shared_ptr<const FolderRef>(std::shared_ptr<const FolderRef>(), &folder);
}

}  // namespace velmora
