// Reading a file whole and rewriting it from its pieces.
#pragma once

#include <sys/stat.h>

#include <functional>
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

// True when the status (of a name, not followed) is that of the file of that identity.
bool SameFileStatus(const struct stat& status, const FileIdentity& identity);

// A rewrite made ahead of its turn: the new bytes in a hidden temporary file beside the file,
// with the permission bits (and owner) that the file of that identity passes on, and their
// writing to the disk started. The temporary file is removed when the object is dropped
// unless CommitPreparedIn has put it in place.
class PreparedRewrite {
  public:
    PreparedRewrite() = default;
    ~PreparedRewrite() { Drop(); }
    PreparedRewrite(PreparedRewrite&& other) noexcept;
    PreparedRewrite& operator=(PreparedRewrite&& other) noexcept;
    PreparedRewrite(const PreparedRewrite&) = delete;
    PreparedRewrite& operator=(const PreparedRewrite&) = delete;

    explicit operator bool() const { return !name_.empty(); }
    void Drop();

  private:
    friend PreparedRewrite PrepareRewriteIn(const FolderRef&, const std::string&,
                                            const std::vector<std::string_view>&,
                                            const FileIdentity&);
    friend bool CommitPreparedIn(const FolderRef&, const std::string&, PreparedRewrite,
                                 const FileIdentity&, UniqueFd&);
    int folder_fd_ = -1;
    std::string name_;
};

// Writes the new bytes of the file of that name and identity ahead. Nothing of the file changes
// until CommitPreparedIn. Throws PlatformError, with nothing left behind.
PreparedRewrite PrepareRewriteIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& identity);

// Puts a prepared rewrite in the file's place, under the rules of RewriteFileStretchesIn: only
// while the name still stands for the file of that identity (53 otherwise), and read_file (the
// file read, held open) is closed in the background. False, with the prepared file removed,
// read_file still held and the file unchanged, when the folder refused the rename for want of
// access or space: a rewrite made now meets the same and reports it as always.
bool CommitPreparedIn(const FolderRef& folder, const std::string& name, PreparedRewrite prepared,
                      const FileIdentity& expected, UniqueFd& read_file);

// While it lives, a rewrite on this thread that finds the disk full calls release (which frees
// space the run holds; true when it freed some) before it tries once more.
class ScopedSpaceRelease {
  public:
    explicit ScopedSpaceRelease(std::function<bool()> release);
    ~ScopedSpaceRelease();
    ScopedSpaceRelease(const ScopedSpaceRelease&) = delete;
    ScopedSpaceRelease& operator=(const ScopedSpaceRelease&) = delete;

  private:
    std::function<bool()> release_;
    const std::function<bool()>* outer_;
};

// Writes bytes to the file atomically in the same way (used by RewriteFile and the log save).
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmora
