#include "fs/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/large_pages.h"
#include "fs/run_locks.h"

namespace velmora {
namespace {

// Reads until end of file, appending to out. Returns 0 or an errno value.
int ReadToEnd(int fd, std::string& out, std::size_t expected) {
    std::size_t have = out.size();
    ReserveLargeText(out, have + expected + 1);
    out.resize(have + expected + 1);
    for (;;) {
        if (have == out.size())
            out.resize(out.size() * 2 + 4096);
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.resize(have);
            return errno;
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return 0;
}

// The steps after a non-blocking open (which refuses a pipe or a device given by name instead
// of waiting on it): the file must be an ordinary file, and reads block again. Returns its
// status. Throws PlatformError.
struct stat CheckOrdinaryFile(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ErrorFromErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        throw ErrorFromErrno(EISDIR, path);
    if (!S_ISREG(st.st_mode))
        throw PlatformError(kErrPathFileAccess, "Nije obična datoteka: " + ShownPath(path));
    // Back to blocking reads. F_SETFL changes only the status flags, and of those only
    // O_NONBLOCK was set at the open, so one call without a read of the flags does it.
    ::fcntl(fd, F_SETFL, 0);
    return st;
}

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

UniqueFd OpenFileTextIn(const FolderRef& folder, const std::string& name, struct stat& status) {
    // No link is followed out of the folder.
    const int raw = ::openat(folder.fd(), name.c_str(), kReadFlags | O_NOFOLLOW);
    if (raw < 0) {
        const std::string path = folder.PathOf(name);
        struct stat st {};
        if (errno == ELOOP && ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            throw PlatformError(kErrFileNotFound,
                                "Datoteka je simbolička veza, a ne datoteka: " + ShownPath(path));
        }
        throw ErrorFromErrno(errno, path);
    }
    UniqueFd fd(raw);
    status = CheckOrdinaryFile(fd.get(), folder.PathOf(name));
    return fd;
}

void MarkReadForRewrite(int fd, const std::string& path) {
    if (MarkRead(fd) == LockOutcome::kHeldElsewhere) {
        throw PlatformError(kErrFileKept,
                            "Datoteku upravo piše drugi rad (ili ju je zaključao drugi program) "
                            "pa nije prepisana: " +
                                ShownPath(path));
    }
}

FileIdentity IdentityOfStatus(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.inode = static_cast<unsigned long long>(status.st_ino);
    identity.change_seconds = static_cast<long long>(status.st_ctim.tv_sec);
    identity.change_nanoseconds = static_cast<long long>(status.st_ctim.tv_nsec);
    identity.modify_seconds = static_cast<long long>(status.st_mtim.tv_sec);
    identity.modify_nanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
    identity.links = static_cast<unsigned long long>(status.st_nlink);
    identity.mode = status.st_mode;
    identity.owner = status.st_uid;
    identity.group = status.st_gid;
    identity.size = static_cast<unsigned long long>(status.st_size);
    return identity;
}

bool SameFileStatus(const struct stat& st, const FileIdentity& identity) {
    return S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == identity.device &&
           static_cast<unsigned long long>(st.st_ino) == identity.inode &&
           static_cast<long long>(st.st_ctim.tv_sec) == identity.change_seconds &&
           static_cast<long long>(st.st_ctim.tv_nsec) == identity.change_nanoseconds &&
           static_cast<unsigned long long>(st.st_size) == identity.size;
}

std::string ReadFileTextIn(const FolderRef& folder, const std::string& name, int shortfall,
                           FileIdentity* identity, UniqueFd* keep) {
    const std::string path = folder.PathOf(name);
    struct stat st {};
    UniqueFd fd = OpenFileTextIn(folder, name, st);
    if (keep)
        MarkReadForRewrite(fd.get(), path);
    const long long length = st.st_size;
    const long long wanted = length > shortfall ? length - shortfall : 0;
    std::string text;
    if (const int err = ReadToEnd(fd.get(), text, static_cast<std::size_t>(length)))
        throw ErrorFromErrno(err, path);
    if (static_cast<long long>(text.size()) < wanted)
        throw PlatformError(kErrInputPastEnd,
                            "Čitanje je preko kraja datoteke: " + ShownPath(path));
    if (identity) {
        // The file as it stands after the read: a rewrite later checks it is still this one.
        // A file still changing while it was read ends early like a short read.
        struct stat after {};
        if (::fstat(fd.get(), &after) != 0)
            throw ErrorFromErrno(errno, path);
        if (static_cast<unsigned long long>(after.st_size) != text.size())
            throw PlatformError(kErrInputPastEnd,
                                "Datoteka se mijenja tijekom čitanja: " + ShownPath(path));
        *identity = IdentityOfStatus(after);
        if (keep)
            *keep = std::move(fd);
    }
    return text;
}

bool FileHoldsBytes(int fd, const std::vector<std::string_view>& stretches,
                    const FileIdentity& identity) {
    unsigned long long length = 0;
    for (const std::string_view stretch : stretches)
        length += stretch.size();
    if (length != identity.size)
        return false;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_ino) != identity.inode ||
        static_cast<unsigned long long>(st.st_size) != identity.size ||
        st.st_mtim.tv_sec != identity.modify_seconds ||
        st.st_mtim.tv_nsec != identity.modify_nanoseconds) {
        return false;
    }
    // A block at a time: no second copy of the file, and the first difference (usually near
    // the start, in a page's head) ends the comparison.
    char block[64 * 1024];
    off_t offset = 0;
    for (std::string_view stretch : stretches) {
        while (!stretch.empty()) {
            const std::size_t want = std::min(stretch.size(), sizeof block);
            const ssize_t got = ::pread(fd, block, want, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            const std::size_t n = static_cast<std::size_t>(got);
            if (stretch.compare(0, n, std::string_view(block, n)) != 0)
                return false;
            stretch.remove_prefix(n);
            offset += got;
        }
    }
    // Nothing beyond them.
    return ::pread(fd, block, 1, offset) == 0;
}

std::string ReadWholeFile(const std::string& path) {
    const int raw = ::open(path.c_str(), kReadFlags);
    if (raw < 0)
        throw ErrorFromErrno(errno, path);
    UniqueFd fd(raw);
    const struct stat st = CheckOrdinaryFile(fd.get(), path);
    std::string bytes;
    if (const int err = ReadToEnd(fd.get(), bytes, static_cast<std::size_t>(st.st_size)))
        throw ErrorFromErrno(err, path);
    return bytes;
}

}  // namespace velmora
