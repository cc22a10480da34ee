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
    // Not empty: the old bytes stay beside the file under its name with this added (a backup,
    // as "sed -i.bak" keeps one); an earlier file of that name is replaced, a link there is
    // replaced and never followed, and a file whose backup cannot be made keeps its bytes.
    // The rename keeps the old file itself as the backup (its owner, group, mode and attributes
    // as they were); a write in place first copies the old bytes there (BackupCopyIn).
    std::string backup_suffix;
};

// The backup of a file written in place: the old bytes (of the file of that name as it was read,
// read_fd, of that identity), copied a stretch at a time, in a new file named backup beside it,
// given what the file has as far as the system lets this program (else owner-only rights),
// synced, and renamed over backup (an earlier file or a link of that name is replaced, never
// followed); the folder's entries are synced by the caller. Throws PlatformError: kErrFileKept
// when backup names a folder or cannot be written.
void BackupCopyIn(const FolderRef& folder, const std::string& name, const std::string& backup,
                  int read_fd, const FileIdentity& identity);

// Replaces the bytes of the file of that name in a folder held open by the stretches, written
// one after another, and returns the new length. Everything of the file but its bytes stays
// as it was: its owner, group, mode (set-ID bits too) and extended attributes (access lists
// among them) pass on to the temporary file that takes its place, and a file that a rename
// would rob of any of these, or of its other names (hard links), is written in place instead
// (RewriteInPlaceIn). The new bytes are on the disk before the rename. The temporary file and
// the rename stay in that folder, whatever happens to the names on the way to it. Throws
// PlatformError (75 when the folder takes no temporary file).
//
// The file is rewritten only while the name still stands for the file of identity expected
// (as ReadFileTextIn gave it), untouched since, and while nobody else has it open for writing:
// where the system lets this program see that (the file's owner, or a privileged user), a
// lease on the file read, held for the moment of the rename, shows both a writer that has it
// open and one that opens it meanwhile (who waits for the lease). Otherwise the file keeps its
// bytes and kErrFileKept says why (53 when the name stands for nothing any more).
// A link is never followed. read_file, when given, is the file as ReadFileTextIn kept it open.
long long RewriteFileIn(const FolderRef& folder, const std::string& name,
                        const std::vector<std::string_view>& stretches,
                        const FileIdentity& expected, UniqueFd read_file,
                        const RewriteContext& context);

// A rewrite made ahead of its turn: the new bytes in a hidden temporary file beside the file,
// with everything the file of that identity passes on, and their writing to the disk started. The temporary file is removed when
// the object is dropped unless CommitPreparedIn has put it in place. A file that must be
// written in place has no temporary file (in_place()).
class PreparedRewrite {
  public:
    PreparedRewrite() = default;
    ~PreparedRewrite() { Drop(); }
    PreparedRewrite(PreparedRewrite&& other) noexcept;
    PreparedRewrite& operator=(PreparedRewrite&& other) noexcept;
    PreparedRewrite(const PreparedRewrite&) = delete;
    PreparedRewrite& operator=(const PreparedRewrite&) = delete;

    explicit operator bool() const { return !name_.empty(); }
    // A rename would lose something of the file: RewriteInPlaceIn writes it.
    bool in_place() const { return in_place_; }
    void Drop();
    // Drop, telling whether the temporary file is gone: 0 or the errno value of its removal.
    int DropNow();
    // The temporary file's name, where there is one.
    const std::string& temporary_name() const { return name_; }
    // Waits until the new bytes are on the disk. Returns 0 or an errno value. CommitPreparedIn
    // syncs a file not synced yet.
    int Sync();
    // The new bytes are on the disk already: SyncFileSystemOf put them there.
    void MarkSynced() { synced_ = true; }

  private:
    friend PreparedRewrite PrepareRewriteIn(const FolderRef&, const std::string&,
                                            const std::vector<std::string_view>&,
                                            const FileIdentity&, int, const RewriteContext&,
                                            bool);
    friend std::string CommitPreparedIn(const FolderRef&, const std::string&, PreparedRewrite,
                                        const FileIdentity&, UniqueFd&, const RewriteContext&);
    friend class ChunkedRewrite;
    int folder_fd_ = -1;
    std::string name_;
    // The temporary file, held open (and so locked against the sweeps of other runs) until it
    // has taken the name or is gone.
    UniqueFd fd_;
    bool in_place_ = false;
    bool synced_ = false;
};

// Writes the new bytes of the file of that name and identity ahead; read_fd is the file read,
// held open. Nothing of the file changes until CommitPreparedIn. With start_writing (a file
// made ahead on a thread of its own), its bytes are sent on their way to the disk at once.
// Throws PlatformError, with nothing left behind.
PreparedRewrite PrepareRewriteIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& identity, int read_fd,
                                 const RewriteContext& context = RewriteContext(),
                                 bool start_writing = false);

// Puts a prepared rewrite (not in_place()) in the file's place, under the rules of
// RewriteFileIn; read_file (the file read, held open) goes to the context's closer. Whatever
// fails, the prepared file is removed, read_file is still held and the file is unchanged.
// Returns a message for the user when the file took its new bytes but its old ones could not
// be removed from beside it (they stay under the hidden name), else nothing. RewriteFileIn
// throws that message as kErrFileKept.
std::string CommitPreparedIn(const FolderRef& folder, const std::string& name,
                             PreparedRewrite prepared, const FileIdentity& expected,
                             UniqueFd& read_file, const RewriteContext& context);

// Waits until everything written to the file system of the folder is on the disk, the new
// bytes of every prepared rewrite there among them: for a batch of many small files one pass of
// the file system's own writing costs far less than a sync of each. Returns 0 or an errno value
// (an error of any file written there since the last such sync).
int SyncFileSystemOf(const FolderRef& folder);

// Waits until the folder's entries (the renames made in it) are on the disk.
void SyncFolder(const FolderRef& folder);

// Writes the file at path in the same way, as a save does: a symbolic link is followed, and the
// file it names takes the new bytes (its temporary file goes beside it), while the link stays a
// link; a file that does not exist yet gets the usual mode.
void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& stretches,
                         const RewriteContext& context);
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmora
