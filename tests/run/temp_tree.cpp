/*
 * Makes a uniquely named directory under the system's temporary path, resolves every relative name
 * against it, and deletes it all when the object goes.
 */
#include "temp_tree.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::testing {
namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "velmora-run-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ec;
    // Give back every permission a test took away, so that the tree can be removed.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // Permissions are added before the iterator steps on, so a folder of mode 0 can be entered
        // next. Links are passed over because fs::permissions follows them and would change their
        // target.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

std::string TempTree::Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string TempTree::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
    return Path(relative);
}

std::string TempTree::Write(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// A missing file gives an empty string, just as an empty one does.
std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempTree::Exists(const std::string& relative) const {
    struct stat st {};
    // lstat does not follow links, so a dangling link exists too.
    return ::lstat(Path(relative).c_str(), &st) == 0;
}

unsigned TempTree::Mode(const std::string& relative) const {
    struct stat st {};
    if (::lstat(Path(relative).c_str(), &st) != 0)
        return 0;
    // Drops the file type bits: 0100644 gives 0644.
    return st.st_mode & 07777;
}

}  // namespace velmora::testing
