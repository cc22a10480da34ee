#include "fs/inode_flags.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/platform_error.h"
#include "base/shown_path.h"

namespace velmora {
namespace {

// The flags chattr sets on an ordinary file, but for +i and +a, which no rewrite passes on (it
// refuses such files): the rest belong to the file system (extents, inline data, ...).
constexpr unsigned kUserFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL |
                                FS_NODUMP_FL | FS_NOATIME_FL | FS_JOURNAL_DATA_FL |
                                FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL |
                                FS_NOCOMP_FL;

}  // namespace

unsigned InodeFlagsOf(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return 0;
    return static_cast<unsigned>(flags);
}

void RefuseUnwritableFlags(unsigned flags, const std::string& path) {
    if ((flags & FS_IMMUTABLE_FL) != 0) {
        throw PlatformError(kErrFileKept,
                            "Datoteka je nepromjenjiva (atribut i, chattr +i) pa nije "
                            "prepisana: " +
                                ShownPath(path));
    }
    if ((flags & FS_APPEND_FL) != 0) {
        throw PlatformError(kErrFileKept,
                            "Datoteci se smije samo dodavati na kraj (atribut a, chattr +a) pa "
                            "nije prepisana: " +
                                ShownPath(path));
    }
    if ((flags & FS_VERITY_FL) != 0) {
        throw PlatformError(kErrFileKept,
                            "Datoteka je zapečaćena (fs-verity) i ne može se mijenjati pa nije "
                            "prepisana: " +
                                ShownPath(path));
    }
}

bool PassOnFlags(int new_fd, unsigned old_flags) {
    const unsigned wanted_user = old_flags & kUserFlags;
    int now = 0;
    if (::ioctl(new_fd, FS_IOC_GETFLAGS, &now) != 0)
        return wanted_user == 0;  // a file system without flags: the old file had none either
    const unsigned current = static_cast<unsigned>(now);
    if ((current & kUserFlags) == wanted_user)
        return true;
    int wanted = static_cast<int>((current & ~kUserFlags) | wanted_user);
    if (::ioctl(new_fd, FS_IOC_SETFLAGS, &wanted) != 0)
        return false;
    return ::ioctl(new_fd, FS_IOC_GETFLAGS, &now) == 0 &&
           (static_cast<unsigned>(now) & kUserFlags) == wanted_user;
}

bool HasHiddenAttributes(int fd) {
    if (::geteuid() == 0)
        return false;  // root lists every namespace
    const ssize_t listed = ::flistxattr(fd, nullptr, 0);
    if (listed != 0)
        return false;  // what it lists it passes on; none listed where the call fails
    alignas(struct fiemap) char buffer[sizeof(struct fiemap) + 2 * sizeof(struct fiemap_extent)];
    std::memset(buffer, 0, sizeof buffer);
    auto* map = reinterpret_cast<struct fiemap*>(buffer);
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_XATTR;
    map->fm_extent_count = 2;
    return ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0;
}

}  // namespace velmora
