// Folders and files held open, so that a walk reaches the files of a folder through the folder
// it listed, whatever happens to the names on the way to it.
#pragma once

#include <string>

#include "fs/unique_fd.h"

namespace velmora {

// A folder held by descriptor, with the path it is shown by in messages.
class FolderRef {
  public:
    FolderRef() = default;

    // The folder at path, however long (see OpenFolderPath). Symbolic links on the way are
    // followed: this is a folder the user named. Throws PlatformError.
    static FolderRef Open(const std::string& path);

    // The folder at relative, a path inside root, following no symbolic link and never leaving
    // root; path names it in messages. A link or a name that leaves root reads as a folder that
    // does not exist (53). Throws PlatformError.
    static FolderRef OpenBeneath(const FolderRef& root, const std::string& relative,
                                 const std::string& path);

    int fd() const { return fd_.get(); }
    explicit operator bool() const { return static_cast<bool>(fd_); }
    const std::string& path() const { return path_; }
    // Waits until the folder's entries are on the disk. Returns 0 or an errno value; a folder
    // that may be entered but not read, and a file system that cannot sync a folder, give 0.
    int SyncEntries() const;
    // The path a name in the folder is shown by.
    std::string PathOf(const std::string& name) const;
    // The group a new file in the folder gets from the folder (its set-group-ID bit), if any.
    bool gives_group() const { return gives_group_; }
    unsigned group() const { return group_; }
    // The folder itself on its file system, whatever path reached it; 0 and 0 when the system
    // did not say.
    unsigned long long device() const { return device_; }
    unsigned long long inode() const { return inode_; }
    // The folder's owner, as it was opened.
    unsigned owner() const { return owner_; }

  private:
    FolderRef(UniqueFd fd, std::string path);

    UniqueFd fd_;
    std::string path_;
    bool gives_group_ = false;
    unsigned group_ = 0;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    unsigned owner_ = 0;
};

// The walk OpenBeneath falls back to where the system has no openat2, and takes for a path
// longer than one call of the system takes: one name after another, each opened through the
// folder before it, none of them a link or "..". Returns a descriptor, or -1 with errno set.
int OpenBeneathByNames(int root_fd, const std::string& relative);

// The folder at path opened with flags (O_DIRECTORY among them), symbolic links on the way
// followed as open follows them. A path longer than the system takes in one call (PATH_MAX) is
// opened in steps of at most PATH_MAX - 1 bytes that end at a "/", each through the folder the
// step before has opened, so that a folder nested deeper than that is still reached. Returns a
// descriptor, or -1 with errno set.
int OpenFolderPath(const std::string& path, int flags);

}  // namespace velmora
