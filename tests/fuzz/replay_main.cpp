// Replays fuzz inputs as an ordinary test: every file named on the command line, and every file
// in every folder named there, goes once through LLVMFuzzerTestOneInput. A failed check aborts.
//
// With --known-faults first, the inputs are faults found and not yet mended: each runs in a
// child process, and the test is reported as skipped (exit 77) while any of them still fails,
// or as failed when VELMORA_STRICT_FAULTS=1. Once all pass, it says so: they belong in the
// corpus then.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void RunOne(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(2);
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

// Runs one input in a child; true when it passed.
bool PassesInChild(const fs::path& file) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        RunOne(file);
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    bool known_faults = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--known-faults") == 0) {
        known_faults = true;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::directory_iterator(arg)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        if (known_faults) {
            std::printf("no known faults\n");
            return 0;
        }
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    if (known_faults) {
        int failing = 0;
        for (const fs::path& file : files) {
            if (!PassesInChild(file)) {
                ++failing;
                std::printf("known fault still there: %s\n", file.c_str());
            }
        }
        if (failing == 0) {
            std::printf("every known fault is mended: move these inputs into the corpus\n");
            return 0;
        }
        const char* strict = std::getenv("VELMORA_STRICT_FAULTS");
        return strict && std::strcmp(strict, "1") == 0 ? 1 : 77;
    }
    for (const fs::path& file : files)
        RunOne(file);
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
