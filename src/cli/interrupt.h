// Ctrl-C (SIGINT) as the stop request: what a key press is in the window.
#pragma once

namespace velmora::cli {

// Installs the SIGINT handler. The handler stores true into the flag that InterruptReceived
// reads, and makes InterruptWaitFd readable; the host turns the flag into the stop request at
// the next pause, where the run then stops.
void InstallInterruptHandler();

// A descriptor that is readable once SIGINT has arrived, whichever thread took the signal and
// however late a wait starts after it; -1 before the handler is installed.
int InterruptWaitFd();

// True once SIGINT has arrived. It stays true: the run controller clears its stop flag when the
// walk starts, and the host sets it again from this at every pause.
bool InterruptReceived();

}  // namespace velmora::cli
