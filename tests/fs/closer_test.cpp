// The background closer of replaced files: everything handed over is closed, Finish waits for
// it, and more than it may hold is closed at once rather than kept or lost.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "fs/closer.h"

namespace velmora {
namespace {

// A pipe whose write end is handed over: the read end sees the end of the data exactly when
// the write end has been closed.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe() { ::close(fds[0]); }
    bool WriteEndClosed() const {
        char c;
        return ::read(fds[0], &c, 1) == 0;  // EAGAIN (-1) while a writer is open
    }
    int fds[2] = {-1, -1};
};

TEST(DeferredClose, EverythingHandedOverIsClosedOnceFinished) {
    // More than the closer keeps pending, so that some go the direct way.
    std::vector<Pipe> pipes(1500);
    Closer closer;
    for (Pipe& p : pipes)
        closer.CloseLater(p.fds[1], 1);
    closer.Finish();
    for (std::size_t i = 0; i < pipes.size(); ++i)
        ASSERT_TRUE(pipes[i].WriteEndClosed()) << "pipe " << i;
    EXPECT_FALSE(closer.Finish()) << "nothing is pending any more";
}

TEST(DeferredClose, LargeFilesAreClosedAtOnce) {
    Pipe p;
    Closer closer;
    closer.CloseLater(p.fds[1], std::uint64_t{1} << 40);
    EXPECT_TRUE(p.WriteEndClosed()) << "a file too large to wait for is closed in the call";
}

TEST(DeferredClose, TheCloserEndsOnlyOnceEverythingHandedOverIsClosed) {
    std::vector<Pipe> pipes(64);
    {
        Closer closer;
        for (Pipe& p : pipes)
            closer.CloseLater(p.fds[1], 1);
    }
    for (std::size_t i = 0; i < pipes.size(); ++i)
        ASSERT_TRUE(pipes[i].WriteEndClosed()) << "pipe " << i;
}

TEST(DeferredClose, AFewSmallFilesWaitingForMoreAreClosedByFinish) {
    std::vector<Pipe> pipes(3);
    Closer closer;
    Pipe first;
    closer.CloseLater(first.fds[1], 1);
    closer.Finish();  // the threads are asleep now
    for (Pipe& p : pipes)
        closer.CloseLater(p.fds[1], 100);
    EXPECT_TRUE(closer.Finish());
    for (std::size_t i = 0; i < pipes.size(); ++i)
        ASSERT_TRUE(pipes[i].WriteEndClosed()) << "pipe " << i;
}

TEST(DeferredClose, AFileOfAMegabyteIsClosedWithoutWaitingForMore) {
    Closer closer;
    Pipe first;
    closer.CloseLater(first.fds[1], 1);
    closer.Finish();  // the threads are asleep now
    Pipe large;
    closer.CloseLater(large.fds[1], std::uint64_t{1} << 20);
    // No Finish: a thread is woken for it. Waits for the end of the pipe, however long the
    // machine takes to run that thread.
    pollfd end{large.fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, -1), 1);
    EXPECT_TRUE(large.WriteEndClosed());
}

}  // namespace
}  // namespace velmora
