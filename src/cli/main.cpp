// vlm: the command line over the run logic of Velmora.
#include <csignal>
#include <string>
#include <vector>

#include "cli/vlm_main.h"

int main(int argc, char** argv) {
    // Past a file size limit a write fails with an error the run reports, instead of the signal
    // killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that goes away (vlm | head) is a write error the run stops at, not a signal that
    // kills it before it removes its files prepared ahead.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return velmora::cli::VlmMain(args);
}
