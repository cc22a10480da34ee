// vlm: the command line over the run logic of Velmora.
#include <string>
#include <vector>

#include "cli/vlm_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return velmora::cli::VlmMain(args);
}
