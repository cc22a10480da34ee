#include "cli/interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::cli {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler stores into a lock-free flag");

// The handler touches nothing else: a Ctrl-C may come at any moment, also after the run and
// its objects are gone, while the program ends.
std::atomic<int> g_signal{0};
// A pipe the handler writes a byte into: a wait on it cannot miss a signal that came just
// before it began, as a blocking read checked after the flag can.
int g_wake_read = -1;
int g_wake_write = -1;

extern "C" void OnInterrupt(int signal) {
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    if (g_wake_write >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = ::write(g_wake_write, "!", 1);
        errno = saved;
    }
}

}  // namespace

void InstallInterruptHandler() {
    if (g_wake_read < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wake_read = ends[0];
            g_wake_write = ends[1];
        }
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool InterruptReceived() {
    return g_signal.load() != 0;
}

int InterruptSignal() {
    return g_signal.load();
}

int InterruptWaitFd() {
    return g_wake_read;
}

}  // namespace velmora::cli
