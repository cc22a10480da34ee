// What a live run holds, marked so that another run (or a later one) can tell it from what a
// dead one left: open-file-description locks (fcntl F_OFD_SETLK), which belong to the open
// file that took them and so go with the process, whatever ends it (a SIGKILL, a crash, a power
// cut). A run holds a write lock on each temporary file and journal it made, for as long as it
// has them, and a read lock on each file it reads for a rewrite; a sweep takes what it looks at
// for a moment and passes over whatever another holds.
#pragma once

namespace velmora {

// The outcome of taking a lock.
enum class LockOutcome {
    kTaken,
    kHeldElsewhere,  // another run (or another program) holds a lock that this one conflicts with
    kNoLocks,        // the file system keeps no such locks (fd stays as it was)
};

// A write lock over the whole of a file the run has just made (fd, open for writing), waiting
// while a sweep holds it for its look; then the file must still have its name (a sweep that
// came first may have taken it): 0 when both hold, ENOENT when it lost its name (the caller
// makes another), or an errno value. A file system without such locks gives 0.
int HoldMadeFile(int fd);

// A read lock over the whole of a file the run reads for a rewrite (fd, open for reading):
// while the run holds it, no other run writes the file in place, and a write in place of
// another run that holds the file already shows as kHeldElsewhere.
LockOutcome MarkRead(int fd);
// The read lock given back (before this run writes the file in place through another
// descriptor, whose write lock would meet it).
void DropReadMark(int fd);

// A write lock over the whole of a file this run is about to write in place (fd, open for
// writing), without waiting: kHeldElsewhere when another run reads or writes it.
LockOutcome TakeForWriting(int fd);

// For a sweep of what dead runs left: the file (fd, open for reading, or for writing with
// exclusive) taken for the sweep's look, without waiting, and only while no other open file
// holds any lock on it. kTaken: nobody holds it (the sweep keeps it taken until it closes fd);
// kHeldElsewhere: a live run holds it; kNoLocks: the file system cannot say.
LockOutcome TakeForSweep(int fd, bool exclusive);

}  // namespace velmora
