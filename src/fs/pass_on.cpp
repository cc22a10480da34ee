#include "fs/pass_on.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fs/inode_flags.h"

namespace velmora {
namespace {

// The names of a file's extended attributes, or an errno value. A file system without them
// has none.
int ListAttributes(int fd, std::vector<std::string>& names) {
    names.clear();
    std::string buffer;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        if (size == 0)
            return 0;
        buffer.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)  // the list grew in between: once more
            return errno;
    }
    for (std::size_t start = 0; start < buffer.size();) {
        const std::size_t end = buffer.find('\0', start);
        const std::size_t stop = end == std::string::npos ? buffer.size() : end;
        if (stop > start)
            names.push_back(buffer.substr(start, stop - start));
        start = stop + 1;
    }
    return 0;
}

// The value of one attribute; ENODATA when the file has none of that name.
int ReadAttribute(int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return 0;
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

bool IsRefusal(int err) {
    return err == EPERM || err == EACCES || err == ENOTSUP || err == EINVAL;
}

// The old file's attributes on the new one, and none that the new one got on its own (an
// access list inherited from the folder's default, say). Returns 0 or an errno value; kept is
// false where the system refused one.
int CopyAttributes(int new_fd, int old_fd, bool& kept) {
    kept = true;
    std::vector<std::string> old_names;
    if (const int err = ListAttributes(old_fd, old_names))
        return err;
    std::vector<std::string> new_names;
    if (const int err = ListAttributes(new_fd, new_names))
        return err;
    for (const std::string& name : new_names) {
        bool wanted = false;
        for (const std::string& old_name : old_names)
            wanted = wanted || old_name == name;
        if (!wanted && ::fremovexattr(new_fd, name.c_str()) != 0) {
            if (IsRefusal(errno)) {
                kept = false;
                return 0;
            }
            if (errno != ENODATA)
                return errno;
        }
    }
    std::string value;
    std::string present;
    for (const std::string& name : old_names) {
        if (const int err = ReadAttribute(old_fd, name, value)) {
            if (err == ENODATA)  // removed in between
                continue;
            if (IsRefusal(err)) {
                kept = false;
                return 0;
            }
            return err;
        }
        // An attribute the new file already holds as it should (a security label that every
        // file of the folder gets) is left as it is: setting it may need a right it does not.
        if (ReadAttribute(new_fd, name, present) == 0 && present == value)
            continue;
        if (::fsetxattr(new_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            if (IsRefusal(errno)) {
                kept = false;
                return 0;
            }
            return errno;
        }
    }
    return 0;
}

}  // namespace

int PassOnEverything(int new_fd, int old_fd, const FileIdentity& old, unsigned old_flags,
                     bool& kept) {
    kept = false;
    // What the runner cannot even see, it cannot pass on.
    if (HasHiddenAttributes(old_fd))
        return 0;
    struct stat now {};
    if (::fstat(new_fd, &now) != 0)
        return errno;
    // The owner and group first: a change of owner clears the set-ID bits and file
    // capabilities, which come after it.
    if (now.st_uid != old.owner || now.st_gid != old.group) {
        if (::fchown(new_fd, old.owner, old.group) != 0)
            return IsRefusal(errno) ? 0 : errno;
    }
    bool attributes_kept = true;
    if (const int err = CopyAttributes(new_fd, old_fd, attributes_kept))
        return err;
    if (!attributes_kept)
        return 0;
    // Then the mode, which an access list set above may have changed; with the list, it stays
    // the list's (its group bits are the list's mask).
    const mode_t mode = old.mode & 07777;
    if (::fchmod(new_fd, mode) != 0)
        return IsRefusal(errno) ? 0 : errno;
    // The system drops a set-group-ID bit it does not let this program give, without a word.
    if (::fstat(new_fd, &now) != 0)
        return errno;
    kept = now.st_uid == old.owner && now.st_gid == old.group && (now.st_mode & 07777) == mode;
    // Last the inode flags (+d, +A, ...), which change nothing of what came before.
    if (kept)
        kept = PassOnFlags(new_fd, old_flags);
    return 0;
}

}  // namespace velmora
