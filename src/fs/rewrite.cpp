#include "fs/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/attributes.h"
#include "fs/closer.h"
#include "fs/folder_ref.h"
#include "fs/in_place.h"
#include "fs/in_place_write.h"
#include "fs/inode_flags.h"
#include "fs/leftovers.h"
#include "fs/pass_on.h"
#include "fs/path.h"
#include "fs/run_locks.h"

namespace velmora {
namespace {

// A hidden name beside the target that nobody can foretell, of the form by which a later run
// knows a rewrite's temporary file (fs/leftovers.h).
std::string TemporaryName(const std::string& target) {
    static_assert(kTemporaryAlphabet.size() == 32 && kTemporarySuffixLength * 5 <= 64,
                  "five random bits a character");
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string name = target;
    if (name.size() > kTemporaryTargetBytes)
        name.resize(kTemporaryTargetBytes);
    std::string suffix(kTemporarySuffixLength, '0');
    std::uint64_t r = rng();
    for (char& c : suffix) {
        c = kTemporaryAlphabet[r & 31];
        r >>= 5;
    }
    return "." + name + std::string(kTemporaryMark) + suffix;
}

// A hidden temporary file beside the target, created exclusively and readable by the owner
// only until it takes the target's mode: fd holds it and tmp_name names it. Returns 0 or an
// errno value. A name is taken again only when another file holds it; with 60 random bits a
// name, a hundred such clashes in a row mean that something else is wrong.
int CreateTemporary(const FolderRef& folder, const std::string& target, std::string& tmp_name,
                    UniqueFd& fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp_name = TemporaryName(target);
        fd = UniqueFd(::openat(folder.fd(), tmp_name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno != EEXIST)
                return errno;
            continue;
        }
        // Held by this run for as long as it has it, so that no sweep of another run takes
        // it for a killed run's leftover; one that looked at it in the moment before may have
        // removed it: then another name.
        const int err = HoldMadeFile(fd.get());
        if (err == 0)
            return 0;
        fd.Reset();
        if (err != ENOENT) {
            ::unlinkat(folder.fd(), tmp_name.c_str(), 0);
            return err;
        }
    }
    return EEXIST;
}

// After a write found the disk full: frees what the run itself holds (replaced files not yet
// closed, files prepared ahead), so that one more try may succeed. That try is made even where
// nothing is left to free by now: the closer's threads and the threads that prepare files give
// space back on their own, and what they freed between the failed call and this one is no
// longer seen here, though it may be just what the failed call lacked.
void ReleaseSpace(const RewriteContext& context) {
    if (context.closer != nullptr)
        context.closer->Finish();
    if (context.release_space)
        context.release_space();
}

int WriteAll(int fd, const std::vector<std::string_view>& parts) {
    std::vector<iovec> iov;
    iov.reserve(parts.size());
    for (std::string_view part : parts) {
        if (!part.empty()) {
            iov.push_back({const_cast<char*>(part.data()), part.size()});
        }
    }
    std::size_t index = 0;
    while (index < iov.size()) {
        int count = static_cast<int>(std::min<std::size_t>(iov.size() - index, IOV_MAX));
        ssize_t n = ::writev(fd, iov.data() + index, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        std::size_t done = static_cast<std::size_t>(n);
        while (index < iov.size() && done >= iov[index].iov_len) {
            done -= iov[index].iov_len;
            ++index;
        }
        if (index < iov.size() && done > 0) {
            iov[index].iov_base = static_cast<char*>(iov[index].iov_base) + done;
            iov[index].iov_len -= done;
        }
    }
    return 0;
}

// The name stands for another file now, or the file read has changed since: another program
// is at it, and its bytes are not ours to replace.
PlatformError ChangedMeanwhile(const std::string& path) {
    return PlatformError(kErrFileKept,
                         "Datoteku je tijekom obrade promijenio drugi program pa nije prepisana: " +
                             ShownPath(path));
}

PlatformError OpenForWriting(const std::string& path) {
    return PlatformError(
        kErrFileKept,
        "Datoteku drugi program drži otvorenu za pisanje pa nije prepisana: " + ShownPath(path));
}

// A read lease on the file read: while this program holds it, nobody else has the file open
// for writing, and whoever opens it so from now on is held back until the lease goes, while
// the lease shows the attempt. Only the file's owner (or a privileged user) may take one; true
// when it is held. Throws when another program has the file open for writing already.
bool TakeLease(int read_fd, const std::string& path) {
    if (read_fd < 0)
        return false;
    if (::fcntl(read_fd, F_SETLEASE, F_RDLCK) != 0) {
        if (errno == EAGAIN)
            throw OpenForWriting(path);
        return false;  // not the owner, or a file system without leases
    }
    // No signal when someone breaks it: the lease is looked at before the file is replaced.
    ::fcntl(read_fd, F_SETOWN, 0);
    return true;
}

bool LeaseHeld(int read_fd) {
    return ::fcntl(read_fd, F_GETLEASE) == F_RDLCK;
}

// The old file as it was read, by what a write, a chmod or a chown changes (its change time
// also moves with the rename itself), as the status of a name shows it.
bool Untouched(const struct stat& st, const FileIdentity& expected) {
    return S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == expected.device &&
           static_cast<unsigned long long>(st.st_ino) == expected.inode &&
           static_cast<unsigned long long>(st.st_size) == expected.size &&
           st.st_mtim.tv_sec == expected.modify_seconds &&
           st.st_mtim.tv_nsec == expected.modify_nanoseconds &&
           (st.st_mode & 07777) == (expected.mode & 07777) && st.st_uid == expected.owner &&
           st.st_gid == expected.group;
}

// What a file written by path (a save) passes on to its successor.
struct OldFile {
    bool exists = false;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// The mode (and owner) that a saved file passes on to its new bytes in fd. Returns 0 or an
// errno value.
int PassOnModeAndOwner(int fd, const FolderRef& folder, const OldFile& old) {
    mode_t mode;
    if (old.exists) {
        // The permission bits, without set-user-ID and set-group-ID: a save never passes on a
        // privilege.
        mode = old.mode & 01777;
        // Keep the owner where the program may set it; a plain user cannot, and that is fine.
        // A new file already has the program's user and the group the folder gives it.
        static const unsigned own_user = ::geteuid();
        static const unsigned own_group = ::getegid();
        const unsigned new_group = folder.gives_group() ? folder.group() : own_group;
        if ((old.owner != own_user || old.group != new_group) &&
            ::fchown(fd, old.owner, old.group) != 0 && errno != EPERM) {
            return errno;
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return errno;
    return 0;
}

// The new bytes, written to a temporary file of the folder, which fd holds open. Returns the
// temporary file's name; whatever fails, it is removed.
std::string WriteTemporary(const FolderRef& folder, const std::string& name,
                           const std::string& path, const std::vector<std::string_view>& parts,
                           const RewriteContext& context, UniqueFd& fd) {
    std::string tmp_name;
    int err = CreateTemporary(folder, name, tmp_name, fd);
    if (err == ENOSPC || err == EDQUOT) {
        ReleaseSpace(context);
        err = CreateTemporary(folder, name, tmp_name, fd);  // space the run held is free again
    }
    if (err != 0) {
        // A folder that takes no temporary file is an access error.
        if (err == ENOENT || err == EACCES || err == EPERM || err == EROFS) {
            throw PlatformError(
                kErrPathFileAccess,
                "U direktorij nije moguće zapisati privremenu datoteku: " + ShownPath(path));
        }
        throw ErrorFromErrno(err, path);
    }
    int write_error = WriteAll(fd.get(), parts);
    if (write_error == ENOSPC || write_error == EDQUOT) {
        ReleaseSpace(context);
        // Space the run held (replaced files not yet freed, files prepared ahead): once more,
        // from the start.
        if (::ftruncate(fd.get(), 0) == 0 && ::lseek(fd.get(), 0, SEEK_SET) == 0)
            write_error = WriteAll(fd.get(), parts);
    }
    if (write_error != 0) {
        fd.Reset();
        ::unlinkat(folder.fd(), tmp_name.c_str(), 0);
        throw ErrorFromErrno(write_error, path);
    }
    return tmp_name;
}

PlatformError BackupRefused(const std::string& path, const std::string& backup_path, int err) {
    return PlatformError(kErrFileKept, "Sigurnosna kopija " + ShownPath(backup_path) +
                                           " ne može se zapisati (" +
                                           ErrorFromErrno(err, std::string()).description() +
                                           ") pa datoteka nije prepisana: " + ShownPath(path));
}

// The old file (the name, of that identity) under the backup's name too, as a second link,
// before the rename takes the name from it: at every moment the old bytes are under the name or
// under the backup. An earlier entry of that name goes first (a link is removed, never
// followed; a folder stays, and the file is kept). Returns 0, an errno value, or -1 when the
// name no longer stands for the file of that identity.
int LinkBackup(const FolderRef& folder, const std::string& name, const std::string& backup,
               const FileIdentity& expected) {
    struct stat st {};
    if (::fstatat(folder.fd(), backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (static_cast<unsigned long long>(st.st_ino) == expected.inode &&
            static_cast<unsigned long long>(st.st_dev) == expected.device)
            return -1;  // already another name of it: a write in place was due
        if (::unlinkat(folder.fd(), backup.c_str(), 0) != 0 && errno != ENOENT)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    if (::linkat(folder.fd(), name.c_str(), folder.fd(), backup.c_str(), 0) != 0)
        return errno;
    if (::fstatat(folder.fd(), backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        static_cast<unsigned long long>(st.st_ino) != expected.inode ||
        static_cast<unsigned long long>(st.st_dev) != expected.device) {
        ::unlinkat(folder.fd(), backup.c_str(), 0);
        return -1;
    }
    return 0;
}

// The temporary file (its bytes on the disk) takes the name's place, only while the name still
// stands for the file read, that file has not changed and nobody has it open for writing (a
// lease on kept, where the system allows one, shows that, from here to the end). The two trade
// places, so that a change seen only after the swap is undone by a swap back; kept (the file read,
// held open since) is closed in the background once the file is replaced, and stays with the caller
// when the commit fails. Whatever fails, the temporary file is removed.
void CommitTemporary(const FolderRef& folder, const std::string& name, const std::string& path,
                     const std::string& tmp_name, const FileIdentity& expected, UniqueFd& kept,
                     const RewriteContext& context, std::string& leftover) {
    auto drop_temporary = [&] { ::unlinkat(folder.fd(), tmp_name.c_str(), 0); };
    bool leased = false;
    try {
        leased = TakeLease(kept.get(), path);
    } catch (const PlatformError&) {
        drop_temporary();
        throw;
    }
    // The lease goes with the commit, whatever happens: the reference may stay with the caller.
    struct LeaseEnd {
        int fd;
        bool held;
        ~LeaseEnd() {
            if (held)
                ::fcntl(fd, F_SETLEASE, F_UNLCK);
        }
    } lease_end{kept.get(), leased};
    struct stat now {};
    if (::fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        const int err = errno;
        drop_temporary();
        throw ErrorFromErrno(err, path);
    }
    // The reference keeps the file read alive, so its identity cannot pass to another file:
    // the name still stands for it when it shows that identity.
    if (!SameFileStatus(now, expected) || (leased && !LeaseHeld(kept.get()))) {
        drop_temporary();
        throw ChangedMeanwhile(path);
    }
    // The backup, where one is asked for: the old file under its second name, which it keeps
    // once the rename has taken the first; wherever the rewrite fails from here on, it goes.
    std::string backup;
    if (!context.backup_suffix.empty()) {
        backup = name + context.backup_suffix;
        if (const int err = LinkBackup(folder, name, backup, expected)) {
            drop_temporary();
            if (err < 0)
                throw ChangedMeanwhile(path);
            throw BackupRefused(path, folder.PathOf(backup), err);
        }
    }
    const auto drop_backup = [&] {
        if (!backup.empty())
            ::unlinkat(folder.fd(), backup.c_str(), 0);
    };
    if (::renameat2(folder.fd(), tmp_name.c_str(), folder.fd(), name.c_str(), RENAME_EXCHANGE) ==
        0) {
        // What the swap took from the name is the file read, untouched: not a file another
        // run put there just before, nor one written, changed or opened for writing just
        // before the swap.
        struct stat taken {};
        if (::fstatat(folder.fd(), tmp_name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 ||
            !Untouched(taken, expected) || (leased && !LeaseHeld(kept.get()))) {
            if (::renameat2(folder.fd(), tmp_name.c_str(), folder.fd(), name.c_str(),
                            RENAME_EXCHANGE) != 0) {
                throw ErrorFromErrno(errno, path);
            }
            drop_temporary();  // the new bytes, under the hidden name again
            drop_backup();     // the old file has its name back
            throw ChangedMeanwhile(path);
        }
        // The old file under the hidden name now; where it cannot be removed, the next run
        // over the folder removes it, and the user is told.
        if (::unlinkat(folder.fd(), tmp_name.c_str(), 0) != 0) {
            leftover = "Stari sadržaj datoteke " + ShownPath(path) +
                       " ostao je u privremenoj datoteci " + ShownPath(folder.PathOf(tmp_name)) +
                       " (" + ErrorFromErrno(errno, std::string()).description() + ")";
        }
    } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        // A file system that cannot swap two names: the rename replaces the entry itself and
        // follows nothing, so what was read is what is replaced.
        if (::renameat(folder.fd(), tmp_name.c_str(), folder.fd(), name.c_str()) != 0) {
            const int err = errno;
            drop_temporary();
            drop_backup();
            throw ErrorFromErrno(err, path);
        }
    } else {
        const int err = errno;
        drop_temporary();
        drop_backup();
        if (err == ENOENT && NameExists(folder, name) && !NameExists(folder, tmp_name)) {
            // The file is there; its new bytes are not: another program removed them.
            throw PlatformError(kErrFileKept,
                                "Privremenu datoteku s novim sadržajem uklonio je drugi program "
                                "prije zamjene pa datoteka nije prepisana: " +
                                    ShownPath(path));
        }
        throw ErrorFromErrno(err, path);
    }
    if (lease_end.held) {
        ::fcntl(kept.get(), F_SETLEASE, F_UNLCK);
        lease_end.held = false;
    }
    if (kept && context.closer != nullptr)
        context.closer->CloseLater(kept.Release(), expected.size);
}

long long LengthOf(const std::vector<std::string_view>& stretches) {
    long long total = 0;
    for (const std::string_view stretch : stretches)
        total += static_cast<long long>(stretch.size());
    return total;
}

// Writing by path, as a save does: a symbolic link is followed, and the file it names takes the
// new bytes (its temporary file goes beside it), while the link stays a link.
void ReplaceFollowingLinks(const std::string& path, const std::vector<std::string_view>& parts,
                           const RewriteContext& context) {
    std::string target = path;
    struct stat st {};
    bool exists = ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
    if (!exists) {
        // Only a link needs resolving: a folder on the way that is a link leads to the same
        // folder either way, so the temporary file lands beside the file all the same.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        exists = ::stat(target.c_str(), &st) == 0;
    }
    if (!exists && errno != ENOENT)
        throw ErrorFromErrno(errno, path);
    if (exists && !S_ISREG(st.st_mode))
        throw ErrorFromErrno(EISDIR, path);
    OldFile old;
    if (exists) {
        old.exists = true;
        old.mode = st.st_mode;
        old.owner = st.st_uid;
        old.group = st.st_gid;
    }
    const FolderRef folder = FolderRef::Open(FolderOfPath(target));
    const std::string name = NameOfPath(target);
    UniqueFd fd;
    const std::string tmp_name = WriteTemporary(folder, name, path, parts, context, fd);
    int err = PassOnModeAndOwner(fd.get(), folder, old);
    if (err == 0 && ::fdatasync(fd.get()) != 0)
        err = errno;
    // Held (and so locked against sweeps) until it has taken the name.
    if (err == 0 && ::renameat(folder.fd(), tmp_name.c_str(), folder.fd(), name.c_str()) != 0)
        err = errno;
    if (err == 0 && ::close(fd.Release()) != 0)
        err = errno;
    if (err != 0) {
        fd.Reset();
        ::unlinkat(folder.fd(), tmp_name.c_str(), 0);
        throw ErrorFromErrno(err, path);
    }
    if (const int sync_error = folder.SyncEntries())
        throw ErrorFromErrno(sync_error, path);
}

}  // namespace

// For the rewrite written a stretch at a time (fs/chunked_file.h).
UniqueFd CreateRewriteTemporary(const FolderRef& folder, const std::string& name,
                                const RewriteContext& context, std::string& tmp_name) {
    UniqueFd fd;
    int err = CreateTemporary(folder, name, tmp_name, fd);
    if (err == ENOSPC || err == EDQUOT) {
        ReleaseSpace(context);
        err = CreateTemporary(folder, name, tmp_name, fd);
    }
    if (err == ENOENT || err == EACCES || err == EPERM || err == EROFS) {
        throw PlatformError(kErrPathFileAccess,
                            "U direktorij nije moguće zapisati privremenu datoteku: " +
                                ShownPath(folder.PathOf(name)));
    }
    if (err != 0)
        throw ErrorFromErrno(err, folder.PathOf(name));
    return fd;
}

void ReleaseRewriteSpace(const RewriteContext& context) {
    ReleaseSpace(context);
}

int WriteStretches(int fd, const std::vector<std::string_view>& stretches) {
    return WriteAll(fd, stretches);
}

long long RewriteFileIn(const FolderRef& folder, const std::string& name,
                        const std::vector<std::string_view>& stretches,
                        const FileIdentity& expected, UniqueFd read_file,
                        const RewriteContext& context) {
    if (!read_file) {
        read_file = UniqueFd(::openat(folder.fd(), name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!read_file) {
            if (errno == ENOENT)
                throw ErrorFromErrno(errno, folder.PathOf(name));
            throw ChangedMeanwhile(folder.PathOf(name));
        }
        if (::fstat(read_file.get(), &st) != 0 || !SameFileStatus(st, expected))
            throw ChangedMeanwhile(folder.PathOf(name));
    }
    PreparedRewrite prepared =
        PrepareRewriteIn(folder, name, stretches, expected, read_file.get(), context);
    if (prepared.in_place())
        return RewriteInPlaceIn(folder, name, stretches, expected, read_file,
                                context.backup_suffix);
    const std::string leftover =
        CommitPreparedIn(folder, name, std::move(prepared), expected, read_file, context);
    if (!leftover.empty())
        throw PlatformError(kErrFileKept, leftover);
    return LengthOf(stretches);
}

PreparedRewrite::PreparedRewrite(PreparedRewrite&& other) noexcept
    : folder_fd_(other.folder_fd_),
      name_(std::move(other.name_)),
      fd_(std::move(other.fd_)),
      in_place_(other.in_place_),
      synced_(other.synced_) {
    other.name_.clear();
}

PreparedRewrite& PreparedRewrite::operator=(PreparedRewrite&& other) noexcept {
    if (this != &other) {
        Drop();
        folder_fd_ = other.folder_fd_;
        name_ = std::move(other.name_);
        fd_ = std::move(other.fd_);
        in_place_ = other.in_place_;
        synced_ = other.synced_;
        other.name_.clear();
    }
    return *this;
}

void PreparedRewrite::Drop() {
    DropNow();
}

int PreparedRewrite::DropNow() {
    fd_.Reset();
    int err = 0;
    if (!name_.empty() && ::unlinkat(folder_fd_, name_.c_str(), 0) != 0 && errno != ENOENT)
        err = errno;
    name_.clear();
    return err;
}

int PreparedRewrite::Sync() {
    if (synced_ || name_.empty())
        return 0;
    synced_ = true;
    return ::fdatasync(fd_.get()) == 0 ? 0 : errno;
}

PreparedRewrite PrepareRewriteIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& identity, int read_fd,
                                 const RewriteContext& context, bool start_writing) {
    const std::string path = folder.PathOf(name);
    PreparedRewrite prepared;
    if (identity.links > 1) {
        // Its other names would keep the old bytes.
        prepared.in_place_ = true;
        return prepared;
    }
    const unsigned flags = InodeFlagsOf(read_fd);
    RefuseUnwritableFlags(flags, path);
    UniqueFd fd;
    const std::string tmp_name = WriteTemporary(folder, name, path, stretches, context, fd);
    prepared.folder_fd_ = folder.fd();
    prepared.name_ = tmp_name;  // removed from here on, whatever fails
    bool kept = false;
    if (const int err = PassOnEverything(fd.get(), read_fd, identity, flags, kept))
        throw ErrorFromErrno(err, path);
    if (!kept) {
        prepared.Drop();
        prepared.in_place_ = true;
        return prepared;
    }
    // Made ahead on a thread of its own: the bytes go on their way to the disk now, so that
    // the sync before the rename finds little or nothing left to send. The file stays open, and
    // so held by this run against the sweeps of others, until it has taken the name or is gone.
    if (start_writing)
        ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    prepared.fd_ = std::move(fd);
    return prepared;
}

std::string CommitPreparedIn(const FolderRef& folder, const std::string& name,
                             PreparedRewrite prepared, const FileIdentity& expected,
                             UniqueFd& read_file, const RewriteContext& context) {
    const std::string path = folder.PathOf(name);
    if (const int err = prepared.Sync())
        throw ErrorFromErrno(err, path);  // the prepared file goes with the object
    // From here on CommitTemporary removes the temporary file, whatever fails.
    const std::string tmp_name = std::exchange(prepared.name_, std::string());
    std::string leftover;
    CommitTemporary(folder, name, path, tmp_name, expected, read_file, context, leftover);
    return leftover;
}

void BackupCopyIn(const FolderRef& folder, const std::string& name, const std::string& backup,
                  int read_fd, const FileIdentity& identity) {
    const std::string path = folder.PathOf(name);
    const std::string backup_path = folder.PathOf(backup);
    struct stat st {};
    if (::fstatat(folder.fd(), backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
        throw BackupRefused(path, backup_path, EISDIR);
    }
    // Under the hidden name of the file's own temporary files, which the next run removes
    // where a kill leaves one.
    UniqueFd fd;
    std::string tmp_name;
    try {
        fd = CreateRewriteTemporary(folder, name, RewriteContext(), tmp_name);
    } catch (const PlatformError& error) {
        throw PlatformError(kErrFileKept, error.description());
    }
    // The old bytes a stretch at a time.
    unsigned long long at = 0;
    int err = VisitFile(read_fd, 0, identity.size, [&](std::string_view piece) {
        const int write_error = WriteAllAt(fd.get(), piece, at);
        at += piece.size();
        return write_error;
    });
    bool kept = false;
    if (err == 0)
        err = PassOnEverything(fd.get(), read_fd, identity, InodeFlagsOf(read_fd), kept);
    if (err == 0 && ::fdatasync(fd.get()) != 0)
        err = errno;
    if (err == 0 &&
        ::renameat(folder.fd(), tmp_name.c_str(), folder.fd(), backup.c_str()) != 0)
        err = errno;
    if (err == 0 && ::close(fd.Release()) != 0)
        err = errno;
    if (err != 0) {
        fd.Reset();
        ::unlinkat(folder.fd(), tmp_name.c_str(), 0);
        throw BackupRefused(path, backup_path, err);
    }
}

int SyncFileSystemOf(const FolderRef& folder) {
    const UniqueFd fd(::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return errno;
    return ::syncfs(fd.get()) == 0 ? 0 : errno;
}

void SyncFolder(const FolderRef& folder) {
    if (const int err = folder.SyncEntries())
        throw ErrorFromErrno(err, folder.path());
}

void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& stretches,
                         const RewriteContext& context) {
    ReplaceFollowingLinks(path, stretches, context);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    ReplaceFollowingLinks(path, {std::string_view(bytes)}, RewriteContext());
}

}  // namespace velmora
