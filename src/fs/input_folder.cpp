#include "fs/input_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "fs/in_place.h"
#include "fs/leftovers.h"
#include "fs/run_locks.h"

namespace velmora {
namespace {

constexpr std::string_view kPrefix = "vlm-ulaz-";
constexpr std::string_view kLockName = ".vlm-ulaz-zauzeto";
constexpr std::string_view kInputName = "-";

// The name mkdtemp gives: the prefix and six letters or digits.
bool IsInputFolderName(std::string_view name) {
    if (name.size() != kPrefix.size() + 6 || name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (const char c : name.substr(kPrefix.size())) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// What a run puts in its input folder: the input, the rewrite's temporary files and journals
// of it, and the lock.
bool IsRunsEntry(std::string_view name) {
    if (name == kInputName || name == kLockName)
        return true;
    const std::string_view temporary_of_input = ".-.vlm-";
    return name.substr(0, temporary_of_input.size()) == temporary_of_input &&
           (IsTemporaryFileName(name) || IsJournalName(name));
}

// The entries of the folder held as fd (not "." and ".."), or false where it cannot be read.
bool EntriesOf(int fd, std::vector<std::string>& names) {
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return ok;
}

// The folder `name` under base (base_fd), when it is a dead run's input folder: removed.
bool RemoveIfDead(int base_fd, const std::string& name) {
    const uid_t user = ::geteuid();
    const UniqueFd folder(
        ::openat(base_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_uid != user ||
        (st.st_mode & 07777) != 0700)
        return false;
    // Its lock, taken for the look: a live run holds it; a run killed before it made the lock
    // left none, and this one makes it, so that a run making the folder now gives it up.
    UniqueFd lock(::openat(folder.get(), std::string(kLockName).c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat lock_st {};
    if (!lock || ::fstat(lock.get(), &lock_st) != 0 || !S_ISREG(lock_st.st_mode) ||
        lock_st.st_uid != user || TakeForSweep(lock.get(), true) == LockOutcome::kHeldElsewhere)
        return false;
    std::vector<std::string> names;
    if (!EntriesOf(folder.get(), names))
        return false;
    for (const std::string& entry : names) {
        struct stat entry_st {};
        if (!IsRunsEntry(entry) ||
            ::fstatat(folder.get(), entry.c_str(), &entry_st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(entry_st.st_mode) || entry_st.st_uid != user)
            return false;  // not what a run leaves: left as it is
    }
    for (const std::string& entry : names) {
        if (entry != kLockName)
            ::unlinkat(folder.get(), entry.c_str(), 0);
    }
    ::unlinkat(folder.get(), std::string(kLockName).c_str(), 0);
    return ::unlinkat(base_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

int RemoveDeadInputFolders(const std::string& base) {
    const UniqueFd base_fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> names;
    if (!base_fd || !EntriesOf(base_fd.get(), names))
        return 0;
    int removed = 0;
    for (const std::string& name : names) {
        if (IsInputFolderName(name) && RemoveIfDead(base_fd.get(), name))
            ++removed;
    }
    return removed;
}

InputFolder::InputFolder(const std::string& base) {
    RemoveDeadInputFolders(base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = base + "/" + std::string(kPrefix) + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        const UniqueFd folder(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        UniqueFd lock(folder ? ::openat(folder.get(), std::string(kLockName).c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                             : -1);
        // A sweep of another run that took the new folder for a dead one: another folder.
        if (!lock || HoldMadeFile(lock.get()) != 0)
            continue;
        folder_ = pattern;
        lock_ = std::move(lock);
        return;
    }
    errno = EEXIST;
}

InputFolder::~InputFolder() {
    if (folder_.empty())
        return;
    const UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (folder && EntriesOf(folder.get(), names)) {
        for (const std::string& entry : names) {
            if (entry != kLockName)
                ::unlinkat(folder.get(), entry.c_str(), 0);
        }
        ::unlinkat(folder.get(), std::string(kLockName).c_str(), 0);
    }
    ::rmdir(folder_.c_str());
}

}  // namespace velmora
