#include "fs/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "base/platform_error.h"
#include "fs/in_place.h"
#include "fs/run_locks.h"
#include "fs/unique_fd.h"

namespace velmora {
namespace {

constexpr std::size_t kTail = kTemporaryMark.size() + kTemporarySuffixLength;

// Calls each with the name of every entry of the folder. Throws PlatformError.
void ForEachEntry(const FolderRef& folder, const std::function<void(const dirent&)>& each) {
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw ErrorFromErrno(errno, folder.path());
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        throw ErrorFromErrno(err, folder.path());
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            const int err = errno;
            ::closedir(dir);
            if (err != 0)
                throw ErrorFromErrno(err, folder.path());
            return;
        }
        each(*entry);
    }
}

// A file of the folder whose name is target (or, for a name cut to kTemporaryTargetBytes,
// begins with it), an ordinary file with that owner and group.
bool FileOfOwnerNamed(const FolderRef& folder, const std::string& target, const struct stat& of) {
    const auto matches = [&](const std::string& name) {
        struct stat st {};
        return ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode) && st.st_uid == of.st_uid && st.st_gid == of.st_gid;
    };
    if (target.size() < kTemporaryTargetBytes)
        return matches(target);
    bool found = false;
    try {
        ForEachEntry(folder, [&](const dirent& entry) {
            const std::string name = entry.d_name;
            if (!found && name.size() >= target.size() && name.compare(0, target.size(), target) == 0 &&
                !IsTemporaryFileName(name))
                found = matches(name);
        });
    } catch (const PlatformError&) {
        return false;
    }
    return found;
}

// What only a rewrite of this user leaves under a temporary file's name: an ordinary file with
// one link, of the effective user; for root also one of the owner and group of the file it is
// named for, which root's rewrite gave it.
bool TemporaryOfThisUser(const FolderRef& folder, std::string_view name, const struct stat& st) {
    const uid_t user = ::geteuid();
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    if (st.st_uid == user)
        return true;
    if (user != 0)
        return false;
    return FileOfOwnerNamed(folder, std::string(name.substr(1, name.size() - 1 - kTail)), st);
}

}  // namespace

bool IsTemporaryFileName(std::string_view name) {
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

FolderLeftovers FindLeftovers(const FolderRef& folder) {
    FolderLeftovers found;
    const uid_t user = ::geteuid();
    ForEachEntry(folder, [&](const dirent& entry) {
        const bool journal = IsJournalName(entry.d_name);
        if (!journal && !IsTemporaryFileName(entry.d_name))
            return;
        if (entry.d_type != DT_REG && entry.d_type != DT_UNKNOWN)
            return;  // a link, a folder, a device of that name is nobody's leftover
        struct stat st {};
        if (::fstatat(folder.fd(), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            return;  // gone since the folder was read, out of reach, or no file: left alone
        if (!journal) {
            if (TemporaryOfThisUser(folder, entry.d_name, st))
                found.temporaries.emplace_back(entry.d_name);
        } else if (st.st_nlink == 1 && st.st_uid == user) {
            found.journals.emplace_back(entry.d_name);
        } else {
            found.foreign_journals.emplace_back(entry.d_name);
        }
    });
    return found;
}

std::vector<std::string> ListLeftoverTemporaries(const FolderRef& folder) {
    return FindLeftovers(folder).temporaries;
}

LeftoverRemoval RemoveLeftoverTemporary(const FolderRef& folder, const std::string& name,
                                        int& error) {
    error = 0;
    struct stat st {};
    if (!IsTemporaryFileName(name) ||
        ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !TemporaryOfThisUser(folder, name, st))
        return LeftoverRemoval::kLeftAlone;
    // Opened to see whether a live run holds it: one that is still writing it, or waits to
    // rename it, or has just swapped it for the file it read and not yet removed that.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool exclusive = false;
    UniqueFd fd(::openat(folder.fd(), name.c_str(), O_RDONLY | kFlags));
    if (!fd && errno == EACCES) {
        fd = UniqueFd(::openat(folder.fd(), name.c_str(), O_WRONLY | kFlags));
        exclusive = true;
    }
    if (!fd) {
        if (errno == ENOENT || errno == ELOOP)
            return LeftoverRemoval::kLeftAlone;
        error = errno;
        return LeftoverRemoval::kFailed;
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
        opened.st_dev != st.st_dev)
        return LeftoverRemoval::kLeftAlone;
    if (TakeForSweep(fd.get(), exclusive) == LockOutcome::kHeldElsewhere)
        return LeftoverRemoval::kLeftAlone;
    // Still this file under the name, as the lock is held; the name is removed, never anything
    // it might lead to: unlinkat takes a link or a file that took the name since as the entry
    // itself, and refuses a folder.
    struct stat now {};
    if (::fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_ino != st.st_ino || now.st_dev != st.st_dev)
        return LeftoverRemoval::kLeftAlone;
    if (::unlinkat(folder.fd(), name.c_str(), 0) == 0)
        return LeftoverRemoval::kRemoved;
    if (errno == ENOENT)
        return LeftoverRemoval::kLeftAlone;
    error = errno;
    return LeftoverRemoval::kFailed;
}

}  // namespace velmora
