// vlm as a whole: start-up as the window's, the options as its controls, one run, the exit
// status.
#pragma once

#include <string>
#include <vector>

namespace velmora::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitLevelEnded = 1,  // a level ended early, Cancel, a stop, or the log was not saved
    kExitUsage = 2,       // bad usage; nothing touched
    kExitFatal = 3,       // an error that ends the program
    // Stopped by a signal: 128 and its number, as a shell reports it (Ctrl-C 130, SIGHUP 129,
    // SIGTERM 143).
    kExitSignalBase = 128,
};

// The program, given the arguments after its name.
int VlmMain(const std::vector<std::string>& args);

}  // namespace velmora::cli
