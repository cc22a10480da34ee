// Rewriting a file: its new bytes go to a hidden temporary file beside it, which then takes the
// file's place. Whatever fails, the file keeps its old bytes and the temporary file is removed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/unique_fd.h"

namespace velmora {

class Closer;

// What a run lends its rewrites.
struct RewriteContext {
    // Takes the replaced file's last reference, so that its blocks are freed in the
    // background; without one it is closed at once.
    Closer* closer = nullptr;
    // Frees space the run holds (files prepared ahead); a rewrite that finds the disk full
    // calls it, and waits for the closer, before it tries once more.
    std::function<void()> release_space;
};

// Replaces the bytes of the file of that name in a folder held open by the stretches, written
// one after another. The temporary file takes the file's place with its permission bits (and
// owner, where allowed), and the temporary file and the rename stay in that folder, whatever
// happens to the names on the way to it. Returns the new length. Throws PlatformError (75 when
// the folder takes no temporary file).
//
// The file is rewritten only while the name still stands for the file of identity expected
// (as ReadFileTextIn gave it) and for no link: a file replaced or swapped for a link since it
// was read is refused as not found (53), and nothing the link points to is touched. read_file,
// when given, is the file as ReadFileTextIn kept it open.
long long RewriteFileIn(const FolderRef& folder, const std::string& name,
                        const std::vector<std::string_view>& stretches,
                        const FileIdentity& expected, UniqueFd read_file,
                        const RewriteContext& context);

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
                                 const FileIdentity&, UniqueFd&, const RewriteContext&);
    int folder_fd_ = -1;
    std::string name_;
};

// Writes the new bytes of the file of that name and identity ahead. Nothing of the file changes
// until CommitPreparedIn. Throws PlatformError, with nothing left behind.
PreparedRewrite PrepareRewriteIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& identity);

// Puts a prepared rewrite in the file's place, under the rules of RewriteFileIn: only while the
// name still stands for the file of that identity (53 otherwise), and read_file (the file read,
// held open) goes to the context's closer. False, with the prepared file removed, read_file
// still held and the file unchanged, when the folder refused the rename for want of access or
// space: a rewrite made now meets the same and reports it as always.
bool CommitPreparedIn(const FolderRef& folder, const std::string& name, PreparedRewrite prepared,
                      const FileIdentity& expected, UniqueFd& read_file,
                      const RewriteContext& context);

// Writes the file at path in the same way, as a save does: a symbolic link is followed, and the
// file it names takes the new bytes (its temporary file goes beside it), while the link stays a
// link; a file that does not exist yet gets the usual mode.
void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& stretches,
                         const RewriteContext& context);
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmora
