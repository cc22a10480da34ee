#include "fs/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_error.h"
#include "fs/folder_ref.h"
#include "fs/path.h"

namespace velmora {

std::vector<std::string> ListFolderEntries(const std::string& folder, EntryKind kind) {
    // Opened as opendir would open it, however long the path.
    const int fd = OpenFolderPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw ErrorFromErrno(errno, folder);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        throw ErrorFromErrno(err, folder);
    }
    std::vector<std::string> names;
    const int dir_fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                const int err = errno;
                ::closedir(dir);
                throw ErrorFromErrno(err, folder);
            }
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        // The kind the folder records for the entry; only where it records none is the entry
        // looked at itself.
        bool is_file = entry->d_type == DT_REG;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                const int err = errno;
                if (err == ENOENT)
                    continue;  // removed since the folder was read
                ::closedir(dir);
                throw ErrorFromErrno(err, JoinPath(folder, entry->d_name));
            }
            is_file = S_ISREG(st.st_mode);
            is_folder = S_ISDIR(st.st_mode);
        }
        if (kind == EntryKind::kFile ? is_file : is_folder)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace velmora
