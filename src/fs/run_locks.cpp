#include "fs/run_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace velmora {
namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however the file grows
    return lock;
}

// A file system that keeps no locks of this kind (or none at all).
bool NoLocks(int err) {
    return err == EINVAL || err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS;
}

int Lock(int fd, short type, bool wait) {
    for (;;) {
        struct flock lock = WholeFile(type);
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

LockOutcome Outcome(int err) {
    if (err == 0)
        return LockOutcome::kTaken;
    if (err == EAGAIN || err == EACCES)
        return LockOutcome::kHeldElsewhere;
    return LockOutcome::kNoLocks;
}

}  // namespace

int HoldMadeFile(int fd) {
    const int err = Lock(fd, F_WRLCK, true);
    if (err != 0 && !NoLocks(err))
        return err;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    return st.st_nlink == 0 ? ENOENT : 0;
}

LockOutcome MarkRead(int fd) {
    return Outcome(Lock(fd, F_RDLCK, false));
}

void DropReadMark(int fd) {
    struct flock lock = WholeFile(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

LockOutcome TakeForWriting(int fd) {
    return Outcome(Lock(fd, F_WRLCK, false));
}

LockOutcome TakeForSweep(int fd, bool exclusive) {
    const LockOutcome taken = Outcome(Lock(fd, exclusive ? F_WRLCK : F_RDLCK, false));
    if (taken != LockOutcome::kTaken)
        return taken;
    // A read lock shares the file with other readers: one held by a live run (the file it read,
    // under a temporary file's name for the moment of its rename) shows here.
    struct flock probe = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return NoLocks(errno) ? LockOutcome::kNoLocks : LockOutcome::kHeldElsewhere;
    if (probe.l_type == F_UNLCK)
        return LockOutcome::kTaken;
    DropReadMark(fd);
    return LockOutcome::kHeldElsewhere;
}

}  // namespace velmora
