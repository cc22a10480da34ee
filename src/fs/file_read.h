// Reading a file whole: a page of the walk through its held folder, and a file named by path
// (the table file).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "fs/folder_ref.h"
#include "fs/unique_fd.h"

namespace velmora {

// What a read saw of a file, so that a rewrite later replaces only that same file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The last change of the file's status, which any write, link or new file moves on (an
    // inode number alone may be taken again at once by a new file).
    long long change_seconds = 0;
    long long change_nanoseconds = 0;
    // The last change of its bytes, which a chmod or a rename leaves alone.
    long long modify_seconds = 0;
    long long modify_nanoseconds = 0;
    // What the file passes on to its rewrite: permission bits, owner and group; and its size.
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned long long size = 0;
    unsigned long long links = 1;  // its names: more than one, and only a write in place keeps them
};

// True when the status (of a name, not followed) is that of the file of that identity.
bool SameFileStatus(const struct stat& status, const FileIdentity& identity);

// The file of that name in a folder held open, opened for reading as ReadFileTextIn opens it
// (a link is not followed, only an ordinary file, blocking reads), with its status. Throws
// PlatformError as ReadFileTextIn does.
UniqueFd OpenFileTextIn(const FolderRef& folder, const std::string& name, struct stat& status);

// The file read for a rewrite (fd, open for reading) marked as this run's (fs/run_locks.h): no
// other run writes it in place while this one holds it. Throws PlatformError kErrFileKept where
// another run writes it in place now (or another program holds it locked).
void MarkReadForRewrite(int fd, const std::string& path);

// What a status tells of the file, for a rewrite.
FileIdentity IdentityOfStatus(const struct stat& status);

// Reads the text of the file of that name in a folder held open: its length N in bytes is
// taken, and N - shortfall characters are expected. Throws PlatformError: 53 not found, 62 when
// the file ends before that many bytes, 75 access errors, others with a clear description.
// Bytes beyond N - shortfall (a file that grew, or the last bytes of a repeated read) are read
// too, so a rewrite never shortens a file.
//
// A symbolic link is not followed: it reads as a file that does not exist (53). When identity
// is given, it receives the identity of the file read, for a rewrite, and keep (when given)
// receives the open file, marked for the rewrite before it is read (MarkReadForRewrite).
std::string ReadFileTextIn(const FolderRef& folder, const std::string& name, int shortfall,
                           FileIdentity* identity, UniqueFd* keep = nullptr);

// True when the file read (fd, open since the read of that identity) still holds exactly the
// bytes of the stretches, one after another: the same length, its bytes not changed since the
// read (its modification time), and every byte equal, compared a block at a time against what
// the file holds. False on any difference and where a look fails.
bool FileHoldsBytes(int fd, const std::vector<std::string_view>& stretches,
                    const FileIdentity& identity);

// The whole file at path, read in binary; a symbolic link is followed. Throws PlatformError:
// 53 for a missing file, a folder or anything else that is no ordinary file, read failures.
std::string ReadWholeFile(const std::string& path);

}  // namespace velmora
