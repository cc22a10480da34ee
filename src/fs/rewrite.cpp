#include "fs/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

#include "base/platform_error.h"
#include "fs/closer.h"
#include "fs/folder_ref.h"
#include "fs/leftovers.h"
#include "fs/path.h"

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
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd)
            return 0;
        if (errno != EEXIST)
            return errno;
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

PlatformError Replaced(const std::string& path) {
    return PlatformError(kErrFileNotFound,
                         "Datoteka je zamijenjena tijekom obrade i nije promijenjena: " + path);
}

// What the replaced file passes on to its successor.
struct OldFile {
    bool exists = false;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned long long size = 0;
};

// The mode (and owner) that the file passes on to its new bytes in fd. Returns 0 or an errno
// value.
int PassOnModeAndOwner(int fd, const FolderRef& folder, const OldFile& old) {
    mode_t mode;
    if (old.exists) {
        // The permission bits, without set-user-ID and set-group-ID: new bytes never inherit
        // a privilege (the system clears those bits on any write by an ordinary user, too).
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

// The new bytes, written and closed in a temporary file of the folder with the mode (and owner)
// the file passes on. Returns the temporary file's name; whatever fails, it is removed.
std::string WriteTemporary(const FolderRef& folder, const std::string& name,
                           const std::string& path, const std::vector<std::string_view>& parts,
                           const OldFile& old, const RewriteContext& context) {
    std::string tmp_name;
    UniqueFd fd;
    int err = CreateTemporary(folder, name, tmp_name, fd);
    if (err == ENOSPC || err == EDQUOT) {
        ReleaseSpace(context);
        err = CreateTemporary(folder, name, tmp_name, fd);  // space the run held is free again
    }
    if (err != 0) {
        // A folder that takes no temporary file is an access error; the file is never
        // rewritten in place.
        if (err == ENOENT || err == EACCES || err == EPERM || err == EROFS) {
            throw PlatformError(kErrPathFileAccess,
                                "U direktorij nije moguce zapisati privremenu datoteku: " + path);
        }
        throw ErrorFromErrno(err, path);
    }
    auto fail = [&](int err) {
        ::unlinkat(folder.fd(), tmp_name.c_str(), 0);
        throw ErrorFromErrno(err, path);
    };
    int write_error = WriteAll(fd.get(), parts);
    if (write_error == ENOSPC || write_error == EDQUOT) {
        ReleaseSpace(context);
        // Space the run held (replaced files not yet freed, files prepared ahead): once more,
        // from the start.
        if (::ftruncate(fd.get(), 0) == 0 && ::lseek(fd.get(), 0, SEEK_SET) == 0)
            write_error = WriteAll(fd.get(), parts);
    }
    if (write_error != 0)
        fail(write_error);
    if (int err = PassOnModeAndOwner(fd.get(), folder, old))
        fail(err);
    if (::close(fd.Release()) != 0)
        fail(errno);
    return tmp_name;
}

// The temporary file takes the name's place. With expected, only while the name still stands
// for that file (kept, when given, is an open reference to it, held since it was read, and
// closed in the background once the file is replaced; it stays with the caller when the commit
// fails); otherwise, and whatever fails, the temporary file is removed.
void CommitTemporary(const FolderRef& folder, const std::string& name, const std::string& path,
                     const std::string& tmp_name, const OldFile& old, const FileIdentity* expected,
                     UniqueFd& kept, const RewriteContext& context) {
    auto drop_temporary = [&] { ::unlinkat(folder.fd(), tmp_name.c_str(), 0); };
    // The replaced file's blocks are freed when the last reference to it goes; holding one
    // across the rename lets that happen in the background instead of inside the rename.
    struct stat now {};
    UniqueFd opened;  // the reference taken here, where none was kept
    if (expected && kept) {
        // The reference keeps the file read alive, so its identity cannot pass to another
        // file: the name still stands for it when it shows that identity.
        if (::fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFileStatus(now, *expected)) {
            drop_temporary();
            throw Replaced(path);
        }
    } else {
        if (old.exists)
            opened = UniqueFd(::openat(folder.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // Once more right before the rename, which replaces the entry itself and follows
        // nothing: what was read is what is replaced.
        if (expected &&
            (!opened || ::fstat(opened.get(), &now) != 0 || !SameFileStatus(now, *expected))) {
            drop_temporary();
            throw Replaced(path);
        }
    }
    if (::renameat(folder.fd(), tmp_name.c_str(), folder.fd(), name.c_str()) != 0) {
        const int err = errno;
        drop_temporary();
        throw ErrorFromErrno(err, path);
    }
    UniqueFd& old_ref = kept ? kept : opened;
    if (old_ref && context.closer != nullptr)
        context.closer->CloseLater(old_ref.Release(), old.size);
}

void ReplaceIn(const FolderRef& folder, const std::string& name, const std::string& path,
               const std::vector<std::string_view>& parts, const OldFile& old,
               const FileIdentity* expected, UniqueFd old_ref, const RewriteContext& context) {
    const std::string tmp_name = WriteTemporary(folder, name, path, parts, old, context);
    CommitTemporary(folder, name, path, tmp_name, old, expected, old_ref, context);
}

OldFile OldFileOf(const FileIdentity& identity) {
    OldFile old;
    old.exists = true;
    old.mode = identity.mode;
    old.owner = identity.owner;
    old.group = identity.group;
    old.size = identity.size;
    return old;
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
        old.size = static_cast<unsigned long long>(st.st_size);
    }
    const FolderRef folder = FolderRef::Open(FolderOfPath(target));
    ReplaceIn(folder, NameOfPath(target), path, parts, old, nullptr, UniqueFd(), context);
}

}  // namespace

long long RewriteFileIn(const FolderRef& folder, const std::string& name,
                        const std::vector<std::string_view>& stretches,
                        const FileIdentity& expected, UniqueFd read_file,
                        const RewriteContext& context) {
    ReplaceIn(folder, name, folder.PathOf(name), stretches, OldFileOf(expected), &expected,
              std::move(read_file), context);
    return LengthOf(stretches);
}

PreparedRewrite::PreparedRewrite(PreparedRewrite&& other) noexcept
    : folder_fd_(other.folder_fd_), name_(std::move(other.name_)) {
    other.name_.clear();
}

PreparedRewrite& PreparedRewrite::operator=(PreparedRewrite&& other) noexcept {
    if (this != &other) {
        Drop();
        folder_fd_ = other.folder_fd_;
        name_ = std::move(other.name_);
        other.name_.clear();
    }
    return *this;
}

void PreparedRewrite::Drop() {
    if (!name_.empty())
        ::unlinkat(folder_fd_, name_.c_str(), 0);
    name_.clear();
}

PreparedRewrite PrepareRewriteIn(const FolderRef& folder, const std::string& name,
                                 const std::vector<std::string_view>& stretches,
                                 const FileIdentity& identity) {
    const std::string path = folder.PathOf(name);
    std::string tmp_name;
    UniqueFd fd;
    if (const int err = CreateTemporary(folder, name, tmp_name, fd))
        throw ErrorFromErrno(err, path);
    PreparedRewrite prepared;
    prepared.folder_fd_ = folder.fd();
    prepared.name_ = tmp_name;  // removed from here on, whatever fails
    if (int err = WriteAll(fd.get(), stretches))
        throw ErrorFromErrno(err, path);
    if (int err = PassOnModeAndOwner(fd.get(), folder, OldFileOf(identity)))
        throw ErrorFromErrno(err, path);
    // The bytes go on their way to the disk now, in this thread, so that the rename that puts
    // them in place finds nothing left to send.
    ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd.Release()) != 0)
        throw ErrorFromErrno(errno, path);
    return prepared;
}

bool CommitPreparedIn(const FolderRef& folder, const std::string& name, PreparedRewrite prepared,
                      const FileIdentity& expected, UniqueFd& read_file,
                      const RewriteContext& context) {
    // From here on CommitTemporary removes the temporary file, whatever fails.
    const std::string tmp_name = std::exchange(prepared.name_, std::string());
    try {
        CommitTemporary(folder, name, folder.PathOf(name), tmp_name, OldFileOf(expected), &expected,
                        read_file, context);
    } catch (const PlatformError& error) {
        // A rewrite made now meets the same refusal, and says so as always.
        if (error.number() == kErrPathFileAccess || error.number() == kErrDiskFull)
            return false;
        throw;
    }
    return true;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& stretches,
                         const RewriteContext& context) {
    ReplaceFollowingLinks(path, stretches, context);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    ReplaceFollowingLinks(path, {std::string_view(bytes)}, RewriteContext());
}

}  // namespace velmora
