#include "fs/in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/inode_flags.h"
#include "fs/journal.h"
#include "fs/leftovers.h"
#include "fs/rewrite.h"
#include "fs/run_locks.h"

namespace velmora {
namespace {

constexpr std::string_view kJournalMark = ".vlm-old-";
constexpr std::size_t kSuffixLength = 12;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuv";

// Builds the error without throwing it. Its uses stand before the first write to the file.
PlatformError Kept(const std::string& text, const std::string& path) {
    return PlatformError(kErrFileKept, text + ShownPath(path));
}

PlatformError ChangedMeanwhile(const std::string& path) {
    return Kept("Datoteku je tijekom obrade promijenio drugi program pa nije prepisana: ", path);
}

// When the file was made, where the file system says.
void BirthOf(int fd, long long& seconds, long long& nanoseconds) {
    struct statx stx {};
    seconds = 0;
    nanoseconds = 0;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME)) {
        seconds = stx.stx_btime.tv_sec;
        nanoseconds = stx.stx_btime.tv_nsec;
    }
}

// Copies [from_offset, from_offset + length) of from to `to` at offset `at`, a stretch at a time;
// with hash, the bytes are hashed on the way. Returns 0, an errno value, or ENODATA when from
// ended before.
int CopyStretches(int from, unsigned long long from_offset, int to, unsigned long long at,
                  unsigned long long length, JournalHash* hash) {
    return VisitFile(from, from_offset, length, [&](std::string_view piece) {
        if (hash != nullptr)
            hash->Add(piece);
        const int err = WriteAllAt(to, piece, at);
        at += piece.size();
        return err;
    });
}

// The hash of [offset, offset + length) of fd. Returns 0 or an errno value (ENODATA when the
// file ends before).
int HashStretches(int fd, unsigned long long offset, unsigned long long length,
                  JournalHash& hash) {
    return VisitFile(fd, offset, length, [&](std::string_view piece) {
        hash.Add(piece);
        return 0;
    });
}

// The journal's old bytes over the file's start, the file cut to their length, and synced.
int PutOldBytesBack(int file, int journal, std::size_t head_length, unsigned long long old_size) {
    if (const int err = CopyStretches(journal, head_length, file, 0, old_size, nullptr))
        return err;
    if (::ftruncate(file, static_cast<off_t>(old_size)) != 0)
        return errno;
    return ::fdatasync(file) == 0 ? 0 : errno;
}

// A journal made for the file of that name, held by this run: created exclusively and locked,
// a new name where a sweep took the first in the moment between. Throws PlatformError.
UniqueFd MakeJournal(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::string& journal) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        journal = JournalNameFor(name);
        UniqueFd fd(::openat(folder.fd(), journal.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        int err = fd ? HoldMadeFile(fd.get()) : errno;
        if (err == 0)
            return fd;
        if (fd && err != ENOENT)
            ::unlinkat(folder.fd(), journal.c_str(), 0);
        if (err == EEXIST || err == ENOENT)
            continue;
        if (err == EACCES || err == EPERM || err == EROFS) {
            throw PlatformError(kErrPathFileAccess,
                                "U direktorij nije moguće zapisati privremenu datoteku: " +
                                    ShownPath(path));
        }
        throw ErrorFromErrno(err, path);
    }
    throw ErrorFromErrno(EEXIST, path);
}

// A run as root writes a file with other names only where it can vouch for them: the file
// belongs to the user whose folder holds this name (root's own file in root's folder too). Any
// other file, root's own included, may have been linked in from outside the tree by a user who
// wants root to write it (where the system does not keep users from linking others' files).
void RefuseLinksRootCannotVouchFor(const FolderRef& folder, const FileIdentity& file,
                                   const std::string& path) {
    if (::geteuid() != 0 || file.links <= 1 || file.owner == folder.owner())
        return;
    throw Kept(
        "Datoteka ima više imena (tvrdih veza), a ne pripada vlasniku direktorija, pa joj "
        "druga imena mogu biti izvan stabla: rad pod korisnikom root ne piše kroz takvu vezu "
        "pa datoteka nije prepisana: ",
        path);
}

}  // namespace

// The shortest name has 1 + 1 + 9 + 12 = 23 bytes, and the mark is looked for at a fixed distance
// of 21 from the end. In ".a.vlm-old-0123456789ab" it starts at 2. A mark inside the target's own
// name does not mislead it.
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
    return RewriteInPlaceIn(folder, name, NewBytes(stretches), expected, read_file,
                            backup_suffix);
}

long long RewriteInPlaceIn(const FolderRef& folder, const std::string& name,
                           const NewBytes& bytes, const FileIdentity& expected,
                           const UniqueFd& read_file, const std::string& backup_suffix) {
    const std::string path = folder.PathOf(name);
    RefuseLinksRootCannotVouchFor(folder, expected, path);
    RefuseUnwritableFlags(InodeFlagsOf(read_file.get()), path);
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
    // For reading too: bytes appended meanwhile are moved behind the new ones.
    const int raw = ::openat(folder.fd(), name.c_str(),
                             O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    // Held by this run while it writes: another run neither reads it half-written nor writes
    // it too. This run's own read lock would stand in the way of its write lock.
    DropReadMark(read_file.get());
    if (TakeForWriting(file.get()) == LockOutcome::kHeldElsewhere)
        throw Kept("Datoteku upravo čita ili piše drugi rad pa nije prepisana: ", path);

    // The backup, complete before the journal, whose sync of the folder puts its name on the
    // disk too.
    if (!backup_suffix.empty())
        BackupCopyIn(folder, name, name + backup_suffix, read_file.get(), expected);

    JournalHead head;
    head.inode = expected.inode;
    BirthOf(file.get(), head.born_seconds, head.born_nanoseconds);
    head.old_size = expected.size;
    head.new_size = bytes.size();
    head.target = name;
    JournalHash new_hash;
    if (const int err = bytes.Visit(0, bytes.size(), [&](std::string_view piece) {
            new_hash.Add(piece);
            return 0;
        }))
        throw ErrorFromErrno(err, path);
    head.new_hash = new_hash.value();
    const std::size_t head_length = FormatJournalHead(head).size();

    // The journal, complete and on the disk with its name before the file is touched: the old
    // bytes behind the head, then the head, which a kill before it leaves out.
    std::string journal;
    const UniqueFd journal_fd = MakeJournal(folder, name, path, journal);
    const auto drop_journal = [&] { ::unlinkat(folder.fd(), journal.c_str(), 0); };
    JournalHash old_hash;
    int err = CopyStretches(read_file.get(), 0, journal_fd.get(), head_length, expected.size,
                            &old_hash);
    if (err == ENODATA) {
        drop_journal();
        throw ChangedMeanwhile(path);  // shorter than it was read
    }
    head.old_hash = old_hash.value();
    if (err == 0)
        err = WriteAllAt(journal_fd.get(), FormatJournalHead(head), 0);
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

    err = WriteOverKeepingAppends(file.get(), expected.size, bytes);
    if (err == 0 && ::fdatasync(file.get()) != 0)
        err = errno;
    if (err != 0) {
        // The old bytes back; where even that fails, the journal stays for the next run.
        if (PutOldBytesBack(file.get(), journal_fd.get(), head_length, expected.size) == 0)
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
    const uid_t user = ::geteuid();
    for (const std::string& journal : journals) {
        JournalOutcome outcome;
        outcome.journal = journal;
        const auto left = [&](const std::string& error, bool holds_target) {
            outcome.kind = JournalOutcome::Kind::kLeft;
            outcome.error = error;
            outcome.holds_target = holds_target;
            outcomes.push_back(outcome);
        };
        const auto remove = [&](JournalOutcome::Kind kind) {
            if (::unlinkat(folder.fd(), journal.c_str(), 0) != 0) {
                left(ErrorFromErrno(errno, folder.PathOf(journal)).description(), false);
                return;
            }
            outcome.kind = kind;
            outcomes.push_back(outcome);
        };
        // Looked at once more, right before it is used: only this user's own, as a run makes it.
        struct stat st {};
        if (!IsJournalName(journal) ||
            ::fstatat(folder.fd(), journal.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != user)
            continue;  // not one of ours
        const UniqueFd fd(
            ::openat(folder.fd(), journal.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!fd) {
            left(ErrorFromErrno(errno, folder.PathOf(journal)).description(), false);
            continue;
        }
        if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
            opened.st_dev != st.st_dev)
            continue;  // another file took the name meanwhile
        if (TakeForSweep(fd.get(), true) == LockOutcome::kHeldElsewhere) {
            outcome.kind = JournalOutcome::Kind::kHeld;
            outcomes.push_back(outcome);
            continue;
        }
        // The head, and only the head, before the journal is known for one.
        std::string start;
        JournalHead head;
        std::size_t head_length = 0;
        if (const int err = ReadAllAt(fd.get(), start, kLongestJournalHead, 0)) {
            left(ErrorFromErrno(err, folder.PathOf(journal)).description(), false);
            continue;
        }
        if (!ParseJournalHead(start, head, head_length)) {
            // A run writes the head last: where it never came, the file was never touched.
            if (start.find_first_not_of('\0') == std::string::npos)
                remove(JournalOutcome::Kind::kDropped);
            else
                left("Dnevnik nije u obliku koji rad ostavlja: " +
                         ShownPath(folder.PathOf(journal)),
                     false);
            continue;
        }
        const unsigned long long length = static_cast<unsigned long long>(opened.st_size);
        const unsigned long long body = length - head_length;
        if (body > head.old_size) {
            left("Dnevnik nije u obliku koji rad ostavlja: " + ShownPath(folder.PathOf(journal)),
                 false);
            continue;
        }
        if (body < head.old_size) {
            // Cut short before it reached the disk: its file was never touched.
            remove(JournalOutcome::Kind::kDropped);
            continue;
        }
        outcome.target = head.target;
        const std::string target_path = folder.PathOf(head.target);
        const UniqueFd target(::openat(folder.fd(), head.target.c_str(),
                                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat target_st {};
        long long born_seconds = 0;
        long long born_nanoseconds = 0;
        if (target)
            BirthOf(target.get(), born_seconds, born_nanoseconds);
        const bool born_known = head.version >= 2 && (head.born_seconds | head.born_nanoseconds) &&
                                (born_seconds | born_nanoseconds);
        if (!target || ::fstat(target.get(), &target_st) != 0 || !S_ISREG(target_st.st_mode) ||
            static_cast<unsigned long long>(target_st.st_ino) != head.inode ||
            target_st.st_dev != opened.st_dev ||
            (born_known &&
             (born_seconds != head.born_seconds || born_nanoseconds != head.born_nanoseconds))) {
            left("Datoteka kojoj pripada ne postoji ili je zamijenjena: " +
                     ShownPath(target_path),
                 false);
            continue;
        }
        ::fcntl(target.get(), F_SETFL, 0);
        if (TakeForWriting(target.get()) == LockOutcome::kHeldElsewhere) {
            left("Datoteku kojoj pripada upravo čita ili piše drugi rad: " +
                     ShownPath(target_path),
                 true);
            continue;
        }
        // What the file holds now, against both versions: from its start, as far as the longer.
        const unsigned long long size = static_cast<unsigned long long>(target_st.st_size);
        JournalHash now_hash;
        bool new_start = false;  // it begins with all the new bytes
        bool old_start = false;  // it begins with all the old bytes
        unsigned long long hashed = 0;
        int err = 0;
        for (const unsigned long long end : {std::min(head.old_size, head.new_size),
                                             std::max(head.old_size, head.new_size)}) {
            if (err != 0 || end > size || end < hashed)
                break;
            err = HashStretches(target.get(), hashed, end - hashed, now_hash);
            hashed = end;
            new_start = new_start || (err == 0 && end == head.new_size &&
                                      now_hash.value() == head.new_hash);
            old_start = old_start || (err == 0 && end == head.old_size &&
                                      now_hash.value() == head.old_hash);
        }
        if (err != 0) {
            left(ErrorFromErrno(err, target_path).description(), true);
            continue;
        }
        // A write in place keeps the file at least as long as its old bytes until it holds all
        // the new ones, and adds nothing of its own after them but what others appended: so
        // the file is done with when it holds its new bytes and is no longer than that, or is
        // shorter than the old ones, or the new ones were the longer; or when it still begins
        // with its old bytes (others may have appended to those).
        const bool done =
            (new_start && (size == head.new_size || size < head.old_size ||
                           head.new_size >= head.old_size)) ||
            old_start;
        if (done) {
            remove(JournalOutcome::Kind::kFinished);
            continue;
        }
        // A shorter file never had these old bytes.
        if (size < head.old_size) {
            left("Dnevnik drži više bajtova nego što ih je datoteka kojoj pripada mogla imati: " +
                     ShownPath(target_path),
                 true);
            continue;
        }
        // Only now the old bytes, a stretch at a time: all of them must have reached the disk.
        JournalHash body_hash;
        if (const int hash_error = HashStretches(fd.get(), head_length, body, body_hash)) {
            left(ErrorFromErrno(hash_error, folder.PathOf(journal)).description(), true);
            continue;
        }
        if (body_hash.value() != head.old_hash) {
            // A journal that never reached the disk whole belongs to a file never touched, which
            // this one is not: it was damaged since, and stays for the user to see.
            left("Stari sadržaj u dnevniku je oštećen: " + ShownPath(folder.PathOf(journal)), true);
            continue;
        }
        if (const int put_error =
                PutOldBytesBack(target.get(), fd.get(), head_length, head.old_size)) {
            left(ErrorFromErrno(put_error, target_path).description(), true);
            continue;
        }
        remove(JournalOutcome::Kind::kRestored);
    }
    if (!outcomes.empty())
        folder.SyncEntries();
    return outcomes;
}

}  // namespace velmora
