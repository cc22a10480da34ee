// Ctrl-C (SIGINT) as the stop request: what a key press is in the window.
#pragma once

namespace velmora::cli {

// Installs the SIGINT handler (without SA_RESTART, so that a question waiting on the terminal
// returns). The handler only stores true into the flag that InterruptReceived reads; the host
// turns that into the stop request at the next pause, where the run then stops.
void InstallInterruptHandler();

// True once SIGINT has arrived. It stays true: the run controller clears its stop flag when the
// walk starts, and the host sets it again from this at every pause.
bool InterruptReceived();

}  // namespace velmora::cli
