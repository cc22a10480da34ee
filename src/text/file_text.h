// Reading a file whole and rewriting it from its pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/folder_ref.h"

namespace velmora {

// Reads the file's text: its length N in bytes is taken, and N - shortfall characters are
// expected. Throws PlatformError: 53 not found, 62 when the file ends before that many bytes,
// 75 access errors, others with a clear description. Bytes beyond N - shortfall (a file that
// grew, or the last bytes of a repeated read) are read too, so a rewrite never shortens a file.
//
// A symbolic link is not followed: it reads as a file that does not exist (53). When identity is
// given, it receives the identity of the file read, for RewriteFile.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The last change of the file's status, which any write, link or new file moves on (an
    // inode number alone may be taken again at once by a new file).
    long long change_seconds = 0;
    long long change_nanoseconds = 0;
    // What the file passes on to its rewrite: permission bits, owner and group; and its size.
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned long long size = 0;
};
std::string ReadFileText(const std::string& path, int shortfall, FileIdentity* identity = nullptr);

// The same for the file of that name in a folder held open. With identity, keep (when given)
// receives the open file, for RewriteFileIn.
std::string ReadFileTextIn(const FolderRef& folder, const std::string& name, int shortfall,
                           FileIdentity* identity, UniqueFd* keep = nullptr);

// Replaces the file's bytes by the pieces, each followed by CR LF. The new bytes go to a hidden
// temporary file in the same folder, which then takes the file's place with its permission bits
// (and owner, where allowed); whatever fails, the file keeps its old bytes and the temporary
// file is removed. Returns the new length. Throws PlatformError (75 when the folder takes no
// temporary file).
//
// With expected (the identity ReadFileText gave), the file is rewritten only while the path still
// names that same file and no link: a file replaced or swapped for a link since it was read is
// refused as not found (53), and nothing the link points to is touched. Without it, a link is
// followed and the file it names takes the new bytes.
long long RewriteFile(const std::string& path, const std::vector<std::string>& pieces,
                      const FileIdentity* expected = nullptr);

// RewriteFile with expected, for the file of that name in a folder held open: the temporary file
// and the rename stay in that folder, whatever happens to the names on the way to it. read_file,
// when given, is the file as ReadFileTextIn kept it open.
long long RewriteFileIn(const FolderRef& folder, const std::string& name,
                        const std::vector<std::string>& pieces, const FileIdentity& expected,
                        UniqueFd read_file = UniqueFd());

// RewriteFileIn for new bytes given whole, as stretches of memory written one after another
// (PieceStretches gives them for pieces). Returns the new length.
long long RewriteFileStretchesIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& expected, UniqueFd read_file = UniqueFd());

// Writes bytes to the file atomically in the same way (used by RewriteFile and the log save).
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmora
