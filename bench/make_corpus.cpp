// Writes the benchmark corpus: a tree of small HTML pages and a folder of large ones.
//
//   make_corpus DIR [--pages N] [--large MB[,MB...]] [--seed S]
//
// DIR/small/dNN/dMM/pNNNNN.htm: N pages of 2 to 20 KB (default 20000) in 20 folders of 10
// subfolders each; DIR/large/bigK.htm: one page per size given (default 50,100,200 MB).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus_text.h"

namespace {

// A folder that already exists counts as success, so main can ask for the same folders again for
// each page. mkdir makes one level only, so parents must come first.
void MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, since buffered bytes may reach the disk only there and a full disk
    // may show up no earlier.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

std::string TwoDigits(unsigned long n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lu", n);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [--pages N] [--large MB[,MB...]] [--seed S]\n",
                     argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    unsigned long pages = 20000;
    std::vector<unsigned long> large{50, 100, 200};
    unsigned long long seed = 1250;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--pages") {
            pages = std::stoul(value);
        } else if (option == "--seed") {
            seed = std::stoull(value);
        } else if (option == "--large") {
            large.clear();
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = value.find(',', start);
                // For "50,100" the first part is "50" and start becomes 3; then comma is npos, and
                // substr cuts the huge count to the rest, "100".
                const std::string part = value.substr(start, comma - start);
                if (!part.empty())
                    large.push_back(std::stoul(part));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    MakeDir(root);
    MakeDir(root + "/small");
    MakeDir(root + "/large");
    // One generator serves the whole run, so each page depends on all draws before it: another
    // --pages value also changes the large files.
    velmora::bench::PageWriter writer(seed);
    for (unsigned long i = 0; i < pages; ++i) {
        // Page 4321 goes to d01 (4321 % 20), then d06 (216 % 10), as p04321.htm; the folders
        // repeat after 200 pages.
        const std::string top = root + "/small/d" + TwoDigits(i % 20);
        const std::string sub = top + "/d" + TwoDigits((i / 20) % 10);
        MakeDir(top);
        MakeDir(sub);
        char name[32];
        std::snprintf(name, sizeof name, "/p%05lu.htm", i);
        // Below gives 0 to 18432, so the size asked for is 2048 to 20480 bytes.
        WriteFile(sub + name, writer.Page(2048 + writer.Below(18 * 1024 + 1)));
    }
    for (std::size_t k = 0; k < large.size(); ++k) {
        // The number is the place in the list, not the size. Each page is built whole in memory
        // before it is written.
        WriteFile(root + "/large/big" + std::to_string(k + 1) + ".htm",
                  writer.Page(large[k] * 1024 * 1024));
    }
    return 0;
}
