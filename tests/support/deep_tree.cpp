/*
 * Builds a chain of nested folders with mkdirat and openat and keeps a descriptor for each level
 * in fds_, behind the parent's at index 0. Write, Read and Entries pick their folder from that
 * vector, so they pass the kernel a single name however deep the level is. A constructor that
 * fails halfway and the destructor both go through Remove, which closes the levels and hands the
 * topmost name to the recursive RemoveTreeAt.
 */
#include "support/deep_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velmora::testing {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The entries of the folder held by fd, without "." and "..".
std::vector<std::string> EntriesOf(int fd) {
    // Opening "." gives a descriptor with its own read position, and closedir can close it while
    // the caller's fd stays open and unmoved.
    const int own = ::openat(fd, ".", kFolderFlags);
    if (own < 0)
        Fail("open folder");
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        ::close(own);
        Fail("fdopendir");
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the result comparable in a test.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void RemoveTreeAt(int parent_fd, const std::string& name) {
    struct stat st {};
    // The link itself is examined, so a symbolic link to a folder is unlinked below and its target
    // is left alone.
    if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        Fail("stat " + name);
    }
    if (S_ISDIR(st.st_mode)) {
        const int fd = ::openat(parent_fd, name.c_str(), kFolderFlags);
        if (fd < 0)
            Fail("open " + name);
        try {
            // EntriesOf has read the whole list before the first removal, so deleting does not
            // disturb a running readdir.
            for (const std::string& entry : EntriesOf(fd))
                RemoveTreeAt(fd, entry);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
    if (::unlinkat(parent_fd, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 &&
        errno != ENOENT) {
        Fail("remove " + name);
    }
}

DeepTree::DeepTree(const std::string& parent, int levels, std::size_t name_length)
    : parent_(parent) {
    const int parent_fd = ::open(parent.c_str(), kFolderFlags);
    if (parent_fd < 0)
        Fail("open " + parent);
    fds_.push_back(parent_fd);
    try {
        for (int level = 0; level < levels; ++level) {
            // "razina-07-" and a letter up to the length, so each level's name is its own.
            std::string name =
                std::string(level < 10 ? "razina-0" : "razina-") + std::to_string(level) + "-";
            // Level 7 with length 12 gives "razina-07-hh"; level 27 starts the letters over at
            // 'b'. A length under the prefix's cuts the prefix.
            name.resize(name_length, static_cast<char>('a' + level % 26));
            if (::mkdirat(fds_.back(), name.c_str(), 0755) != 0)
                Fail("mkdirat " + name);
            // Recorded between mkdirat and openat: if the open fails, Remove still knows of the
            // folder. If the very first mkdirat fails, names_ is empty and nothing is deleted.
            names_.push_back(name);
            const int fd = ::openat(fds_.back(), name.c_str(), kFolderFlags);
            if (fd < 0)
                Fail("openat " + name);
            fds_.push_back(fd);
        }
    } catch (...) {
        Remove();
        throw;
    }
}

DeepTree::~DeepTree() {
    Remove();
}

void DeepTree::Remove() {
    // Stops before index 0, since the removal starts from the parent's descriptor. RemoveTreeAt
    // opens one descriptor per level again, so letting these go first avoids holding two for each.
    for (std::size_t i = fds_.size(); i-- > 1;)
        ::close(fds_[i]);
    if (fds_.size() > 1)
        fds_.erase(fds_.begin() + 1, fds_.end());
    if (!fds_.empty() && !names_.empty()) {
        try {
            RemoveTreeAt(fds_[0], names_[0]);
        } catch (const std::exception&) {
            // Left; the temporary tree around it goes by other means.
        }
    }
    names_.clear();
    for (const int fd : fds_)
        ::close(fd);
    fds_.clear();
}

std::string DeepTree::Path(int level) const {
    std::string path = parent_;
    // Level 1 under "/t" gives "/t/", the name of level 0, "/" and the name of level 1.
    for (int i = 0; i <= level; ++i)
        path += "/" + names_.at(static_cast<std::size_t>(i));
    return path;
}

void DeepTree::Write(int level, const std::string& name, const std::string& bytes) const {
    const int fd = ::openat(fds_.at(static_cast<std::size_t>(level) + 1), name.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("create " + name);
    std::size_t done = 0;
    // write may take fewer bytes than asked: if 4 of 10 go through, the next call starts at offset
    // 4 with 6 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            ::close(fd);
            Fail("write " + name);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string DeepTree::Read(int level, const std::string& name) const {
    const int fd = ::openat(fds_.at(static_cast<std::size_t>(level) + 1), name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> DeepTree::Entries(int level) const {
    return EntriesOf(fds_.at(static_cast<std::size_t>(level) + 1));
}

}  // namespace velmora::testing
