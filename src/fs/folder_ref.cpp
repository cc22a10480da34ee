#include "fs/folder_ref.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_error.h"
#include "fs/path.h"

namespace velmora {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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

FolderRef::FolderRef(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if ((st.st_mode & S_ISGID) != 0) {
        gives_group_ = true;
        group_ = st.st_gid;
    }
}

std::string FolderRef::PathOf(const std::string& name) const {
    return JoinPath(path_, name);
}

FolderRef FolderRef::Open(const std::string& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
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

}  // namespace velmora
