// Ctrl-C (SIGINT) as the stop request: what a key press is in the window.
#pragma once

#include <atomic>

namespace velmora::cli {

// Installs the SIGINT handler (without SA_RESTART, so that a question waiting on the terminal
// returns). The handler only stores true into the stop flag and into the flag that
// InterruptReceived reads; the run then stops at its next pause.
void InstallInterruptHandler(std::atomic<bool>& stop_flag);

// True once SIGINT has arrived. It stays true: the run controller clears its stop flag when the
// walk starts, and the host sets it again from this at the next pause.
bool InterruptReceived();

}  // namespace velmora::cli
