#include "cli/interrupt.h"

#include <atomic>
#include <csignal>

namespace velmora::cli {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores into a lock-free flag");

// The handler touches nothing else: a Ctrl-C may come at any moment, also after the run and
// its objects are gone, while the program ends.
std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int /*signal*/) {
    g_interrupted.store(true);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptReceived() {
    return g_interrupted.load();
}

}  // namespace velmora::cli
