#include "fs/folder_ref.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/platform_error.h"
#include "fs/path.h"

namespace velmora {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The longest path one call of the system takes, without its closing NUL.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

// Closes fd (unless it is AT_FDCWD) and leaves errno as it was.
void CloseKeepingErrno(int fd) {
    if (fd == AT_FDCWD)
        return;
    const int err = errno;
    ::close(fd);
    errno = err;
}

// The walk never follows a link and never leaves its tree: such a folder does not exist for it.
PlatformError FolderError(int err, const std::string& path) {
    if (err == ELOOP || err == EXDEV || err == ENOTDIR)
        err = ENOENT;
    return ErrorFromErrno(err, path);
}

}  // namespace

int OpenBeneathByNames(int root, const std::string& relative) {
    int current = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    while (current >= 0 && start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            ::close(current);
            errno = EXDEV;
            return -1;
        }
        const int next = ::openat(current, name.c_str(), kFolderFlags | O_NOFOLLOW);
        const int err = errno;
        ::close(current);
        errno = err;
        current = next;
    }
    return current;
}

namespace {

int OpenBeneathFd(int root, const std::string& relative) {
    // A path too long for one call goes name by name at once.
    if (relative.size() > kLongestPath)
        return OpenBeneathByNames(root, relative);
#ifdef SYS_openat2
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != ENAMETOOLONG))
        return static_cast<int>(fd);
#endif
    return OpenBeneathByNames(root, relative);
}

}  // namespace

int OpenFolderPath(const std::string& path, int flags) {
    if (path.size() <= kLongestPath)
        return ::open(path.c_str(), flags);
    int current = AT_FDCWD;  // a relative path starts at the current folder
    std::size_t start = 0;
    for (;;) {
        if (path.size() - start <= kLongestPath) {
            const char* rest = start < path.size() ? path.c_str() + start : ".";
            const int fd = ::openat(current, rest, flags);
            CloseKeepingErrno(current);
            return fd;
        }
        // The longest step that ends at a "/", without it (the first one of an absolute path
        // begins with its "/").
        const std::size_t slash = path.rfind('/', start + kLongestPath);
        if (slash == std::string::npos || slash <= start) {
            CloseKeepingErrno(current);
            errno = ENAMETOOLONG;  // a name longer than any the system takes
            return -1;
        }
        const std::string step = path.substr(start, slash - start);
        const int next = ::openat(current, step.c_str(), kFolderFlags);
        CloseKeepingErrno(current);
        if (next < 0)
            return -1;
        current = next;
        // The next step is relative to this folder: no "/" may begin it.
        start = slash + 1;
        while (start < path.size() && path[start] == '/')
            ++start;
    }
}

FolderRef::FolderRef(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    owner_ = st.st_uid;
    if ((st.st_mode & S_ISGID) != 0) {
        gives_group_ = true;
        group_ = st.st_gid;
    }
}

std::string FolderRef::PathOf(const std::string& name) const {
    return JoinPath(path_, name);
}

FolderRef FolderRef::Open(const std::string& path) {
    const int fd = OpenFolderPath(path.empty() ? "." : path, kFolderFlags);
    if (fd < 0)
        throw ErrorFromErrno(errno, path);
    return FolderRef(UniqueFd(fd), path);
}

FolderRef FolderRef::OpenBeneath(const FolderRef& root, const std::string& relative,
                                 const std::string& path) {
    const int fd = relative.empty() ? ::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0)
                                    : OpenBeneathFd(root.fd(), relative);
    if (fd < 0)
        throw FolderError(errno, path);
    return FolderRef(UniqueFd(fd), path);
}

int FolderRef::SyncEntries() const {
    // The folder may be held by a bare reference, which cannot be synced: a descriptor of its
    // own for it.
    const UniqueFd fd(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return errno == EACCES ? 0 : errno;
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

}  // namespace velmora
