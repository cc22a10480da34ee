// Ctrl-C (SIGINT) as the stop request: what a key press is in the window. SIGTERM and SIGHUP
// (the terminal closed, a shutdown, kill with no option) stop a run the same way, so that no
// way of ending vlm but SIGKILL leaves a file half done or a temporary file behind.
#pragma once

namespace velmora::cli {

// Installs the handler of SIGINT, SIGTERM and SIGHUP. The handler stores the signal that
// InterruptReceived and InterruptSignal read, and makes InterruptWaitFd readable; the host turns
// the flag into the stop request at the next pause, where the run then stops.
void InstallInterruptHandler();

// A descriptor that is readable once SIGINT has arrived, whichever thread took the signal and
// however late a wait starts after it; -1 before the handler is installed.
int InterruptWaitFd();

// True once one of the signals has arrived. It stays true: the run controller clears its stop flag
// when the walk starts, and the host sets it again from this at every pause.
bool InterruptReceived();

// The first of the signals that arrived, 0 before any: the exit status is 128 and its number,
// as a shell reports a program that the signal ended.
int InterruptSignal();

}  // namespace velmora::cli
