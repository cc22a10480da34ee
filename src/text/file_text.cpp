#include "text/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>

#include "tables/platform_error.h"
#include "text/deferred_close_fast.h"
#include "text/large_text_fast.h"

namespace velmora {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error of the close, if any.
    int Close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Reads until end of file, appending to out. Returns 0 or an errno value.
int ReadToEnd(int fd, std::string& out, std::size_t expected) {
    std::size_t have = out.size();
    fast::ReserveLargeText(out, have + expected + 1);
    out.resize(have + expected + 1);
    for (;;) {
        if (have == out.size())
            out.resize(out.size() * 2 + 4096);
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.resize(have);
            return errno;
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return 0;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden temporary file beside the target, created exclusively and readable by the owner
// only until it takes the target's mode. Returns its fd and sets tmp_path.
int CreateTemporary(const std::string& path, std::string& tmp_path) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string folder = FolderOf(path);
    std::string name = NameOf(path);
    if (name.size() > 180)
        name.resize(180);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
        std::uint64_t r = rng();
        for (int i = 0; i < 12; ++i) {
            suffix[i] = kDigits[r & 31];
            r >>= 5;
        }
        suffix[12] = '\0';
        tmp_path = folder + "/." + name + ".vlm-" + suffix;
        int fd =
            ::open(tmp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

int WriteAll(int fd, const std::vector<std::string_view>& parts) {
    std::vector<iovec> iov;
    iov.reserve(parts.size());
    for (std::string_view part : parts) {
        if (!part.empty()) {
            iov.push_back({const_cast<char*>(part.data()), part.size()});
        }
    }
    std::size_t index = 0;
    while (index < iov.size()) {
        int count = static_cast<int>(std::min<std::size_t>(iov.size() - index, IOV_MAX));
        ssize_t n = ::writev(fd, iov.data() + index, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        std::size_t done = static_cast<std::size_t>(n);
        while (index < iov.size() && done >= iov[index].iov_len) {
            done -= iov[index].iov_len;
            ++index;
        }
        if (index < iov.size() && done > 0) {
            iov[index].iov_base = static_cast<char*>(iov[index].iov_base) + done;
            iov[index].iov_len -= done;
        }
    }
    return 0;
}

bool SameFile(const struct stat& st, const FileIdentity& identity) {
    return S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == identity.device &&
           static_cast<unsigned long long>(st.st_ino) == identity.inode &&
           static_cast<long long>(st.st_ctim.tv_sec) == identity.change_seconds &&
           static_cast<long long>(st.st_ctim.tv_nsec) == identity.change_nanoseconds;
}

// The path must still name the file that was read, and no link.
void CheckStillTheFileRead(const std::string& path, const FileIdentity& expected) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || !SameFile(now, expected)) {
        throw PlatformError(kErrFileNotFound,
                            "Datoteka je zamijenjena tijekom obrade i nije promijenjena: " + path);
    }
}

void ReplaceAtomically(const std::string& path, const std::vector<std::string_view>& parts,
                       const FileIdentity* expected = nullptr) {
    // Without an expected file, a symbolic link is followed, as writing in place would: the file
    // it names takes the new bytes (its temporary file goes beside it), and the link stays a
    // link. With one, nothing is followed.
    std::string target = path;
    struct stat old_stat {};
    if (expected)
        CheckStillTheFileRead(path, *expected);
    bool exists = ::lstat(path.c_str(), &old_stat) == 0 && !S_ISLNK(old_stat.st_mode);
    if (!exists && !expected) {
        // Only a link needs resolving: a folder on the way that is a link leads to the same
        // folder either way, so the temporary file lands beside the file all the same.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        exists = ::stat(target.c_str(), &old_stat) == 0;
    }
    if (!exists && errno != ENOENT)
        throw ErrorFromErrno(errno, path);
    if (exists && !S_ISREG(old_stat.st_mode))
        throw ErrorFromErrno(EISDIR, path);

    std::string tmp_path;
    int raw = CreateTemporary(target, tmp_path);
    if ((raw == -ENOSPC || raw == -EDQUOT) && fast::FinishClosing())
        raw = CreateTemporary(target, tmp_path);  // space of replaced files is free again
    if (raw < 0) {
        int err = -raw;
        // A folder that takes no temporary file is an access error; the file is never
        // rewritten in place.
        if (err == ENOENT || err == EACCES || err == EPERM || err == EROFS) {
            throw PlatformError(kErrPathFileAccess,
                                "U direktorij nije moguce zapisati privremenu datoteku: " + path);
        }
        throw ErrorFromErrno(err, path);
    }
    Fd fd(raw);
    auto fail = [&](int err) {
        ::unlink(tmp_path.c_str());
        throw ErrorFromErrno(err, path);
    };
    int write_error = WriteAll(fd.get(), parts);
    if ((write_error == ENOSPC || write_error == EDQUOT) && fast::FinishClosing()) {
        // Replaced files not yet freed held the space: once more, from the start.
        if (::ftruncate(fd.get(), 0) == 0 && ::lseek(fd.get(), 0, SEEK_SET) == 0)
            write_error = WriteAll(fd.get(), parts);
    }
    if (write_error != 0)
        fail(write_error);
    mode_t mode;
    if (exists) {
        // The permission bits, without set-user-ID and set-group-ID: new bytes never inherit
        // a privilege (the system clears those bits on any write by an ordinary user, too).
        mode = old_stat.st_mode & 01777;
        // Keep the owner where the program may set it; a plain user cannot, and that is fine.
        if (::fchown(fd.get(), old_stat.st_uid, old_stat.st_gid) != 0 && errno != EPERM) {
            fail(errno);
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0)
        fail(errno);
    if (int err = fd.Close())
        fail(err);
    // The replaced file's blocks are freed when the last reference to it goes; holding one
    // across the rename lets that happen in the background instead of inside the rename.
    const int old_ref = exists ? ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (expected) {
        // Once more right before the rename, which replaces the entry itself and follows
        // nothing: what was read is what is replaced.
        struct stat now {};
        if (old_ref < 0 || ::fstat(old_ref, &now) != 0 || !SameFile(now, *expected)) {
            if (old_ref >= 0)
                ::close(old_ref);
            ::unlink(tmp_path.c_str());
            throw PlatformError(
                kErrFileNotFound,
                "Datoteka je zamijenjena tijekom obrade i nije promijenjena: " + path);
        }
    }
    if (::rename(tmp_path.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (old_ref >= 0)
            ::close(old_ref);
        fail(err);
    }
    if (old_ref >= 0)
        fast::CloseLater(old_ref, static_cast<std::uint64_t>(old_stat.st_size));
}

}  // namespace

std::string ReadFileText(const std::string& path, int shortfall, FileIdentity* identity) {
    // Non-blocking open, so that a pipe or a device given by name is refused, never waited on;
    // and no link is followed out of the folder.
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (raw < 0) {
        struct stat st {};
        if (errno == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            throw PlatformError(kErrFileNotFound,
                                "Datoteka je simbolicka veza, a ne datoteka: " + path);
        }
        throw ErrorFromErrno(errno, path);
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw ErrorFromErrno(errno, path);
    }
    if (S_ISDIR(st.st_mode)) {
        throw ErrorFromErrno(EISDIR, path);
    }
    if (!S_ISREG(st.st_mode)) {
        throw PlatformError(kErrPathFileAccess, "Nije obicna datoteka: " + path);
    }
    // Back to blocking reads. F_SETFL changes only the status flags, and of those only
    // O_NONBLOCK was set at the open.
    ::fcntl(fd.get(), F_SETFL, 0);
    const long long length = st.st_size;
    const long long wanted = length > shortfall ? length - shortfall : 0;
    std::string text;
    if (int err = ReadToEnd(fd.get(), text, static_cast<std::size_t>(length))) {
        throw ErrorFromErrno(err, path);
    }
    if (static_cast<long long>(text.size()) < wanted) {
        throw PlatformError(kErrInputPastEnd, "Citanje je preko kraja datoteke: " + path);
    }
    if (identity) {
        // The file as it stands after the read: a rewrite later checks it is still this one.
        // A file still changing while it was read ends early like a short read.
        struct stat after {};
        if (::fstat(fd.get(), &after) != 0)
            throw ErrorFromErrno(errno, path);
        if (static_cast<unsigned long long>(after.st_size) != text.size())
            throw PlatformError(kErrInputPastEnd, "Datoteka se mijenja tijekom citanja: " + path);
        identity->device = static_cast<unsigned long long>(after.st_dev);
        identity->inode = static_cast<unsigned long long>(after.st_ino);
        identity->change_seconds = static_cast<long long>(after.st_ctim.tv_sec);
        identity->change_nanoseconds = static_cast<long long>(after.st_ctim.tv_nsec);
    }
    return text;
}

long long RewriteFile(const std::string& path, const std::vector<std::string>& pieces,
                      const FileIdentity* expected) {
    static constexpr std::string_view kCrLf = "\r\n";
    std::vector<std::string_view> parts;
    parts.reserve(pieces.size() * 2);
    long long total = 0;
    for (const std::string& piece : pieces) {
        parts.emplace_back(piece);
        parts.emplace_back(kCrLf);
        total += static_cast<long long>(piece.size()) + 2;
    }
    ReplaceAtomically(path, parts, expected);
    return total;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    ReplaceAtomically(path, {std::string_view(bytes)});
}

}  // namespace velmora
