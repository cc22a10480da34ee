// An answer read from the terminal ends at Ctrl-C however the signal meets the wait: before it,
// during it, or taken by another thread. Each case runs in a child process, since the signal
// stays received for the rest of a process; a child still waiting after a few seconds failed.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/interrupt.h"
#include "cli/terminal.h"

namespace velmora::cli {
namespace {

enum class Moment { kBeforeTheWait, kDuringTheWait, kToAnotherThread };

// Exit statuses of the child: the read ended with nothing, or it returned a line.
constexpr int kEndedWithNothing = 0;
constexpr int kReturnedALine = 1;

// The child: the handler installed, an empty pipe that stays open as the input, and SIGINT at
// the moment given. The parent sends the signal for the two later moments.
[[noreturn]] void Child(Moment moment, int ready_write) {
    InstallInterruptHandler();
    int input[2];
    if (::pipe(input) != 0)
        ::_exit(3);
    if (moment == Moment::kBeforeTheWait)
        ::raise(SIGINT);
    if (moment == Moment::kToAnotherThread) {
        // The main thread blocks SIGINT, so only the other thread can take it, and the
        // main thread's wait is never interrupted by it.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread other([set] {
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            for (;;)
                ::pause();
        });
        other.detach();
    }
    [[maybe_unused]] const ssize_t w = ::write(ready_write, "r", 1);
    const std::optional<std::string> line = ReadTerminalLine(input[0]);
    ::_exit(line ? kReturnedALine : kEndedWithNothing);
}

// Runs the child and returns its exit status, or -1 when it was still waiting after a minute (a
// busy machine may take a while to run it; a read that misses the signal waits forever).
int RunChild(Moment moment) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -2;
    const pid_t pid = ::fork();
    if (pid == 0)
        Child(moment, ready[1]);
    ::close(ready[1]);
    char c = 0;
    [[maybe_unused]] const ssize_t r = ::read(ready[0], &c, 1);
    ::close(ready[0]);
    if (moment != Moment::kBeforeTheWait) {
        ::usleep(100 * 1000);  // the child is in its wait by now
        ::kill(pid, SIGINT);
    }
    for (int waited_ms = 0; waited_ms < 60000; waited_ms += 10) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
        ::usleep(10 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(TerminalRead, CtrlCEndsTheWaitHoweverItMeetsIt) {
    const struct {
        Moment moment;
        const char* what;
    } cases[] = {
        {Moment::kBeforeTheWait, "SIGINT just before the wait"},
        {Moment::kDuringTheWait, "SIGINT during the wait"},
        {Moment::kToAnotherThread, "SIGINT taken by another thread during the wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunChild(c.moment), kEndedWithNothing) << "-1: the read was still waiting";
    }
}

TEST(TerminalRead, ALineIsReadWithoutItsLineEnd) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string typed = "da\nne\n";
    ASSERT_EQ(::write(input[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(input[1]);
    EXPECT_EQ(ReadTerminalLine(input[0]), std::optional<std::string>("da"));
    EXPECT_EQ(ReadTerminalLine(input[0]), std::optional<std::string>("ne"));
    EXPECT_EQ(ReadTerminalLine(input[0]), std::nullopt);  // the end of input
    ::close(input[0]);
}

}  // namespace
}  // namespace velmora::cli
