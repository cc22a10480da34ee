#include "fs/leftovers.h"

#include "fs/in_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_error.h"

namespace velmora {

// What only a rewrite of this user leaves: an ordinary file with one link, of the effective
// user, or of anyone when that user is root.
bool LeftByThisUser(const struct stat& st) {
    const uid_t user = ::geteuid();
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && (user == 0 || st.st_uid == user);
}

bool IsTemporaryFileName(std::string_view name) {
    constexpr std::size_t kTail = kTemporaryMark.size() + kTemporarySuffixLength;
    if (name.size() < 1 + 1 + kTail || name.size() > 1 + kTemporaryTargetBytes + kTail)
        return false;
    if (name.front() != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    if (tail.substr(0, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (const char c : tail.substr(kTemporaryMark.size())) {
        if (kTemporaryAlphabet.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

std::vector<std::string> ListLeftoverTemporaries(const FolderRef& folder,
                                                 std::vector<std::string>* journals) {
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw ErrorFromErrno(errno, folder.path());
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        throw ErrorFromErrno(err, folder.path());
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                const int err = errno;
                ::closedir(dir);
                throw ErrorFromErrno(err, folder.path());
            }
            break;
        }
        const bool journal = journals != nullptr && IsJournalName(entry->d_name);
        if (!journal && !IsTemporaryFileName(entry->d_name))
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;  // a link, a folder, a device of that name is nobody's leftover
        struct stat st {};
        if (::fstatat(folder.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone since the folder was read, or out of reach: left alone
        if (LeftByThisUser(st))
            (journal ? *journals : names).emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

LeftoverRemoval RemoveLeftoverTemporary(const FolderRef& folder, const std::string& name,
                                        int& error) {
    error = 0;
    struct stat st {};
    if (!IsTemporaryFileName(name) ||
        ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !LeftByThisUser(st))
        return LeftoverRemoval::kLeftAlone;
    // The name is removed, never anything it might lead to: unlinkat takes a link or a file
    // that took the name since as the entry itself, and refuses a folder.
    if (::unlinkat(folder.fd(), name.c_str(), 0) == 0)
        return LeftoverRemoval::kRemoved;
    if (errno == ENOENT)
        return LeftoverRemoval::kLeftAlone;
    error = errno;
    return LeftoverRemoval::kFailed;
}

}  // namespace velmora
