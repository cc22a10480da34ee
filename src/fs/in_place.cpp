#include "fs/in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/leftovers.h"
#include "fs/rewrite.h"

namespace velmora {
namespace {

constexpr std::string_view kJournalMark = ".vlm-old-";
constexpr std::size_t kSuffixLength = 12;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuv";
constexpr std::string_view kJournalHead = "velmora journal 1\n";

std::uint64_t HashOf(const std::vector<std::string_view>& parts) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (std::string_view part : parts) {
        for (const char c : part) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

std::string JournalNameFor(const std::string& target) {
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    std::string name = "." + target.substr(0, 180) + std::string(kJournalMark);
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        name += kSuffixDigits[bits & 31];
        bits >>= 5;
    }
    return name;
}

PlatformError Kept(const std::string& text, const std::string& path) {
    return PlatformError(kErrFileKept, text + ShownPath(path));
}

PlatformError ChangedMeanwhile(const std::string& path) {
    return Kept("Datoteku je tijekom obrade promijenio drugi program pa nije prepisana: ", path);
}

int WriteAllAt(int fd, const std::vector<std::string_view>& parts, off_t offset) {
    for (std::string_view part : parts) {
        while (!part.empty()) {
            const ssize_t n = ::pwrite(fd, part.data(), part.size(), offset);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            part.remove_prefix(static_cast<std::size_t>(n));
            offset += n;
        }
    }
    return 0;
}

int ReadAllAt(int fd, std::string& bytes, std::size_t size, off_t offset) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return 0;
}

// Puts bytes into the file from its start and cuts it to their length, then syncs it.
int WriteWhole(int fd, const std::vector<std::string_view>& parts, std::size_t length) {
    if (const int err = WriteAllAt(fd, parts, 0))
        return err;
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0)
        return errno;
    if (::fdatasync(fd) != 0)
        return errno;
    return 0;
}

std::size_t LengthOf(const std::vector<std::string_view>& parts) {
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
    return total;
}

// The head of a journal: what it belongs to and what the two versions of the file are.
struct JournalHead {
    unsigned long long inode = 0;
    unsigned long long old_size = 0;
    std::uint64_t old_hash = 0;
    unsigned long long new_size = 0;
    std::uint64_t new_hash = 0;
    std::string target;
};

std::string FormatHead(const JournalHead& head) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "inode=%llu\nold=%llu %016llx\nnew=%llu %016llx\n",
                  head.inode, head.old_size, static_cast<unsigned long long>(head.old_hash),
                  head.new_size, static_cast<unsigned long long>(head.new_hash));
    return std::string(kJournalHead) + numbers + "name=" + std::to_string(head.target.size()) +
           ":" + head.target + "\n\n";
}

// Reads the head from the start of a journal's bytes; the old bytes follow at offset.
bool ParseHead(const std::string& bytes, JournalHead& head, std::size_t& offset) {
    if (bytes.compare(0, kJournalHead.size(), kJournalHead) != 0)
        return false;
    unsigned long long old_hash = 0;
    unsigned long long new_hash = 0;
    unsigned long long name_length = 0;
    int used = 0;
    const std::string rest = bytes.substr(kJournalHead.size(), 200);
    if (std::sscanf(rest.c_str(), "inode=%llu\nold=%llu %16llx\nnew=%llu %16llx\nname=%llu:%n",
                    &head.inode, &head.old_size, &old_hash, &head.new_size, &new_hash, &name_length,
                    &used) != 6 ||
        used == 0) {
        return false;
    }
    const std::size_t start = kJournalHead.size() + static_cast<std::size_t>(used);
    if (name_length == 0 || name_length > 255 || bytes.size() < start + name_length + 2)
        return false;
    head.target = bytes.substr(start, name_length);
    if (head.target.find('/') != std::string::npos || head.target.find('\0') != std::string::npos ||
        head.target == "." || head.target == "..") {
        return false;
    }
    if (bytes.compare(start + name_length, 2, "\n\n") != 0)
        return false;
    head.old_hash = old_hash;
    head.new_hash = new_hash;
    offset = start + name_length + 2;
    return FormatHead(head) == bytes.substr(0, offset);
}

}  // namespace

bool IsJournalName(std::string_view name) {
    if (name.size() < 1 + 1 + kJournalMark.size() + kSuffixLength || name[0] != '.')
        return false;
    const std::size_t mark = name.size() - kSuffixLength - kJournalMark.size();
    if (name.substr(mark, kJournalMark.size()) != kJournalMark)
        return false;
    for (const char c : name.substr(name.size() - kSuffixLength)) {
        if (kSuffixDigits.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

long long RewriteInPlaceIn(const FolderRef& folder, const std::string& name,
                           const std::vector<std::string_view>& stretches,
                           const FileIdentity& expected, const UniqueFd& read_file,
                           const std::string& backup_suffix) {
    const std::string path = folder.PathOf(name);
    // A lease, where this program may take one, shows another program that has the file open
    // for writing; it goes at once, as the write below would break it itself.
    if (::fcntl(read_file.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(read_file.get(), F_SETOWN, 0);
        ::fcntl(read_file.get(), F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN) {
        throw Kept("Datoteku drugi program drži otvorenu za pisanje pa nije prepisana: ", path);
    }
    // A write by anyone without the right to keep them clears the set-ID bits.
    const bool set_id = (expected.mode & S_ISUID) != 0 ||
                        ((expected.mode & S_ISGID) != 0 && (expected.mode & S_IXGRP) != 0);
    if (set_id && ::geteuid() != 0) {
        throw Kept(
            "Datoteka ima bit set-user-ID ili set-group-ID koji bi se prepisivanjem "
            "izgubio pa nije prepisana: ",
            path);
    }
    const int raw = ::openat(folder.fd(), name.c_str(),
                             O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0) {
        const int err = errno;
        if (err == ENOENT)
            throw ErrorFromErrno(err, path);
        if (err == ELOOP)
            throw ChangedMeanwhile(path);
        if (err == EACCES || err == EPERM || err == EROFS) {
            throw Kept(
                "Datoteka bi zamjenom izgubila vlasnika, grupu, prava ili druga imena, a u "
                "nju se ne može pisati pa nije prepisana: ",
                path);
        }
        if (err == EWOULDBLOCK)
            throw Kept("Datoteku drugi program drži otvorenu pa nije prepisana: ", path);
        throw ErrorFromErrno(err, path);
    }
    const UniqueFd file(raw);
    ::fcntl(file.get(), F_SETFL, 0);  // back to blocking writes
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        throw ErrorFromErrno(errno, path);
    if (!SameFileStatus(st, expected))
        throw ChangedMeanwhile(path);

    // The old bytes as they stand, checked against the file that was read.
    std::string old_bytes;
    if (const int err = ReadAllAt(read_file.get(), old_bytes, expected.size, 0))
        throw ErrorFromErrno(err, path);
    if (old_bytes.size() != expected.size)
        throw ChangedMeanwhile(path);
    // The backup, complete before the journal, whose sync of the folder puts its name on the
    // disk too.
    if (!backup_suffix.empty())
        BackupCopyIn(folder, name, name + backup_suffix, old_bytes, read_file.get(), expected);

    JournalHead head;
    head.inode = expected.inode;
    head.old_size = expected.size;
    head.old_hash = HashOf({old_bytes});
    head.new_size = LengthOf(stretches);
    head.new_hash = HashOf(stretches);
    head.target = name;
    const std::string head_text = FormatHead(head);

    // The journal, complete and on the disk with its name before the file is touched.
    std::string journal;
    UniqueFd journal_fd;
    for (int attempt = 0; attempt < 100 && !journal_fd; ++attempt) {
        journal = JournalNameFor(name);
        journal_fd = UniqueFd(::openat(folder.fd(), journal.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!journal_fd && errno != EEXIST)
            break;
    }
    if (!journal_fd) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS || err == ENOENT) {
            throw PlatformError(kErrPathFileAccess,
                                "U direktorij nije moguće zapisati privremenu datoteku: " + path);
        }
        throw ErrorFromErrno(err, path);
    }
    const auto drop_journal = [&] { ::unlinkat(folder.fd(), journal.c_str(), 0); };
    int err = WriteAllAt(journal_fd.get(), {head_text, old_bytes}, 0);
    if (err == 0 && ::fdatasync(journal_fd.get()) != 0)
        err = errno;
    if (err == 0)
        err = folder.SyncEntries();
    if (err != 0) {
        drop_journal();
        throw ErrorFromErrno(err, path);
    }
    // Nobody wrote the file meanwhile (the journal holds what it holds now).
    if (::fstat(file.get(), &st) != 0 || !SameFileStatus(st, expected)) {
        drop_journal();
        throw ChangedMeanwhile(path);
    }

    err = WriteWhole(file.get(), stretches, head.new_size);
    if (err != 0) {
        // The old bytes back; where even that fails, the journal stays for the next run.
        if (WriteWhole(file.get(), {old_bytes}, old_bytes.size()) == 0)
            drop_journal();
        throw ErrorFromErrno(err, path);
    }
    drop_journal();
    folder.SyncEntries();
    return static_cast<long long>(head.new_size);
}

std::vector<JournalOutcome> SettleJournalsIn(const FolderRef& folder,
                                             const std::vector<std::string>& journals) {
    std::vector<JournalOutcome> outcomes;
    for (const std::string& journal : journals) {
        JournalOutcome outcome;
        outcome.journal = journal;
        // Looked at once more, right before it is used.
        struct stat st {};
        if (!IsJournalName(journal) ||
            ::fstatat(folder.fd(), journal.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !LeftByThisUser(st)) {
            continue;  // not one of ours
        }
        const UniqueFd fd(
            ::openat(folder.fd(), journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        std::string bytes;
        if (!fd || ReadAllAt(fd.get(), bytes, static_cast<std::size_t>(st.st_size), 0) != 0) {
            outcome.kind = JournalOutcome::Kind::kLeft;
            outcome.error = ErrorFromErrno(errno, folder.PathOf(journal)).description();
            outcomes.push_back(outcome);
            continue;
        }
        JournalHead head;
        std::size_t offset = 0;
        const bool complete = ParseHead(bytes, head, offset) &&
                              bytes.size() - offset == head.old_size &&
                              HashOf({std::string_view(bytes).substr(offset)}) == head.old_hash;
        const auto remove = [&](JournalOutcome::Kind kind) {
            if (::unlinkat(folder.fd(), journal.c_str(), 0) != 0) {
                outcome.kind = JournalOutcome::Kind::kLeft;
                outcome.error = ErrorFromErrno(errno, folder.PathOf(journal)).description();
            } else {
                outcome.kind = kind;
            }
            outcomes.push_back(outcome);
        };
        if (!complete) {
            // Cut short before it reached the disk: its file was never touched.
            remove(JournalOutcome::Kind::kDropped);
            continue;
        }
        outcome.target = head.target;
        const UniqueFd target(::openat(folder.fd(), head.target.c_str(),
                                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat target_st {};
        if (!target || ::fstat(target.get(), &target_st) != 0 || !S_ISREG(target_st.st_mode) ||
            static_cast<unsigned long long>(target_st.st_ino) != head.inode) {
            outcome.kind = JournalOutcome::Kind::kLeft;
            outcome.error = "Datoteka kojoj pripada ne postoji ili je zamijenjena: " +
                            ShownPath(folder.PathOf(head.target));
            outcomes.push_back(outcome);
            continue;
        }
        ::fcntl(target.get(), F_SETFL, O_RDWR);
        std::string now;
        if (ReadAllAt(target.get(), now, static_cast<std::size_t>(target_st.st_size), 0) != 0) {
            outcome.kind = JournalOutcome::Kind::kLeft;
            outcome.error = ErrorFromErrno(errno, folder.PathOf(head.target)).description();
            outcomes.push_back(outcome);
            continue;
        }
        const std::uint64_t now_hash = HashOf({now});
        if ((now.size() == head.new_size && now_hash == head.new_hash) ||
            (now.size() == head.old_size && now_hash == head.old_hash)) {
            remove(JournalOutcome::Kind::kFinished);
            continue;
        }
        const std::string_view old_bytes = std::string_view(bytes).substr(offset);
        if (const int err = WriteWhole(target.get(), {old_bytes}, old_bytes.size())) {
            outcome.kind = JournalOutcome::Kind::kLeft;
            outcome.error = ErrorFromErrno(err, folder.PathOf(head.target)).description();
            outcomes.push_back(outcome);
            continue;
        }
        remove(JournalOutcome::Kind::kRestored);
    }
    if (!outcomes.empty())
        folder.SyncEntries();
    return outcomes;
}

}  // namespace velmora
