// The inode flags that chattr sets (+i, +a, +d, +A, ...), and the extended attributes a runner
// may not see, as a rewrite meets them: a file whose flags forbid a rewrite keeps its bytes with
// a message that says so, and a rewrite by rename passes the others on or leaves the file to a
// write in place, which keeps them all.
#pragma once

#include <string>

namespace velmora {

// The flags of the file open as fd (FS_IOC_GETFLAGS); 0 where the file system keeps none.
unsigned InodeFlagsOf(int fd);

// Throws PlatformError kErrFileKept, with a message naming the flag and the file at path, for a
// file that no rewrite may change: immutable (+i), append-only (+a), or sealed by fs-verity.
void RefuseUnwritableFlags(unsigned flags, const std::string& path);

// Gives the new file (new_fd, made by this program) the flags of the old one (old_flags) that a
// user sets, keeping the file system's own; true when it holds exactly those of the old file
// now, false where the system refused one (a rename would lose it).
bool PassOnFlags(int new_fd, unsigned old_flags);

// True where the file (fd, open for reading) has extended attributes that this program cannot
// list (those of the trusted namespace, to a runner that is not root): the file system says it
// keeps some for the file, and none can be listed. Only where the file system says (ext4); a
// rename would lose them.
bool HasHiddenAttributes(int fd);

}  // namespace velmora
