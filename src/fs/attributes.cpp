/*
 * Reads and sets the owner's write permission of files named relative to an open folder, without
 * following a link in the last part of the name. The functions that take a name look it up afresh
 * on each call, so an answer can be outdated by the next one. The change through a read descriptor
 * is tied instead to the identity taken at the read, and brings that identity up to date
 * afterwards.
 */
#include "fs/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_error.h"
#include "base/shown_path.h"

namespace velmora {
namespace {

// A link is reported as ENOENT, the same error as a missing name, so callers cannot tell the two
// apart.
struct stat StatNoLink(const FolderRef& folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        throw ErrorFromErrno(errno, folder.PathOf(name));
    if (S_ISLNK(st.st_mode))
        throw ErrorFromErrno(ENOENT, folder.PathOf(name));
    return st;
}

// A name that is neither an ordinary file nor a folder nor a link.
bool IsSpecialFile(const struct stat& status) {
    return S_ISSOCK(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) ||
           S_ISBLK(status.st_mode);
}

}  // namespace

bool IsReadOnly(const FolderRef& folder, const std::string& name) {
    return LookAtFileIn(folder, name).read_only;
}

// One stat fills the whole result, so type, permission and identity describe the same moment.
FileStatus LookAtFileIn(const FolderRef& folder, const std::string& name) {
    const struct stat st = StatNoLink(folder, name);
    FileStatus status;
    status.identity = IdentityOfStatus(st);
    status.ordinary = S_ISREG(st.st_mode);
    status.special = IsSpecialFile(st);
    // Only an ordinary file carries the attribute; anything else is refused by the read.
    status.read_only = status.ordinary && (st.st_mode & S_IWUSR) == 0;
    return status;
}

// The change time counts here, so even a chmod after the read gives false, unless the identity was
// updated as SetAttributesNormalOf does.
bool SameFile(const FileStatus& status, const FileIdentity& read) {
    const FileIdentity& now = status.identity;
    return status.ordinary && now.device == read.device && now.inode == read.inode &&
           now.change_seconds == read.change_seconds &&
           now.change_nanoseconds == read.change_nanoseconds && now.size == read.size;
}

void SetAttributesNormal(const FolderRef& folder, const std::string& name) {
    const struct stat st = StatNoLink(folder, name);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100444
    // becomes 0444, then 0644.
    const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
    // The name is changed only while it is no link.
    if (::fchmodat(folder.fd(), name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0)
        return;
    int err = errno;
    if (err == EOPNOTSUPP || err == ENOTSUP) {
        // Where the system cannot change a name without following it, the file is opened
        // without following a link and changed through the descriptor.
        const UniqueFd fd(::openat(folder.fd(), name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd) {
            if (::fchmod(fd.get(), mode) == 0)
                return;
            err = errno;
        } else {
            // O_NOFOLLOW answers a link with ELOOP, which becomes ENOENT to match StatNoLink.
            err = errno == ELOOP ? ENOENT : errno;
        }
    }
    throw ErrorFromErrno(err, folder.PathOf(name));
}

void SetAttributesNormalOf(int read_fd, FileIdentity& identity, const std::string& path) {
    const auto changed = [&path] {
        return PlatformError(
            kErrFileKept,
            "Datoteku je tijekom obrade promijenio drugi program pa nije prepisana: " +
                ShownPath(path));
    };
    struct stat st {};
    if (::fstat(read_fd, &st) != 0)
        throw ErrorFromErrno(errno, path);
    if (!SameFileStatus(st, identity))
        throw changed();
    if (::fchmod(read_fd, (st.st_mode & 07777) | S_IWUSR) != 0)
        throw ErrorFromErrno(errno, path);
    if (::fstat(read_fd, &st) != 0)
        throw ErrorFromErrno(errno, path);
    // This second look catches a write made since the first one. The change time is left out
    // because the fchmod itself moves it.
    if (static_cast<unsigned long long>(st.st_ino) != identity.inode ||
        static_cast<unsigned long long>(st.st_size) != identity.size ||
        st.st_mtim.tv_sec != identity.modify_seconds ||
        st.st_mtim.tv_nsec != identity.modify_nanoseconds) {
        throw changed();
    }
    identity.mode = st.st_mode;
    identity.change_seconds = st.st_ctim.tv_sec;
    identity.change_nanoseconds = st.st_ctim.tv_nsec;
}

std::optional<unsigned long long> WritableFileSize(const FolderRef& folder,
                                                   const std::string& name) {
    struct stat st {};
    if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
        // A failed look gives the same empty answer as a link, a folder or a read-only file. An
        // empty writable file gives 0, which is still a value.
        return std::nullopt;
    }
    return static_cast<unsigned long long>(st.st_size);
}

bool NameExists(const FolderRef& folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace velmora
