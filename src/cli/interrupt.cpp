#include "cli/interrupt.h"

#include <csignal>

namespace velmora::cli {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores into a lock-free flag");
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

std::atomic<bool> g_interrupted{false};
std::atomic<std::atomic<bool>*> g_stop_flag{nullptr};

extern "C" void OnInterrupt(int /*signal*/) {
    g_interrupted.store(true);
    if (std::atomic<bool>* stop = g_stop_flag.load())
        stop->store(true);
}

}  // namespace

void InstallInterruptHandler(std::atomic<bool>& stop_flag) {
    g_stop_flag.store(&stop_flag);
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
