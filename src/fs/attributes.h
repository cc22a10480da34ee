// The read-only attribute of a file, as the walker sees it: a missing owner write permission.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "fs/file_read.h"
#include "fs/folder_ref.h"

namespace velmora {

// True when the ordinary file of that name in the folder lacks the owner's write permission.
// Throws PlatformError: 53 when there is no such name or it is a symbolic link (the file list
// never shows one, and the walk never follows one out of its tree), other errors by their number.
bool IsReadOnly(const FolderRef& folder, const std::string& name);

// What one look at a name in a folder (not followed) tells the walk of the file there.
struct FileStatus {
    FileIdentity identity;   // of what the name stands for now: its size, its names, ...
    bool ordinary = false;   // an ordinary file
    bool special = false;    // a socket, a pipe or a device: never opened for a conversion
    bool read_only = false;  // an ordinary file that lacks the owner's write permission
};

// The status of the name, for the walk. Throws PlatformError as IsReadOnly does.
FileStatus LookAtFileIn(const FolderRef& folder, const std::string& name);

// True when the status is that of the ordinary file read with that identity: the same file,
// whose status has not changed since, of the same size.
bool SameFile(const FileStatus& status, const FileIdentity& read);

// The size of the name in the folder when it is an ordinary file with the owner's write
// permission (not followed); nothing for any other name, and where the look fails.
std::optional<unsigned long long> WritableFileSize(const FolderRef& folder,
                                                   const std::string& name);

// Attributes set to normal: the owner's write permission is given back, other bits are kept.
// Throws PlatformError.
void SetAttributesNormal(const FolderRef& folder, const std::string& name);

// SetAttributesNormal for the file read (read_fd, open since the read of that identity), through
// that descriptor, so that no other file under the name is touched; identity then takes the new
// mode and status change, while the file's bytes are still those read. Throws PlatformError:
// kErrFileKept when the file changed since the read, others by their number.
void SetAttributesNormalOf(int read_fd, FileIdentity& identity, const std::string& path);

// True when the folder has an entry of that name (of any kind; a link is not followed).
bool NameExists(const FolderRef& folder, const std::string& name);

}  // namespace velmora
