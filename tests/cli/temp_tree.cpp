#include "temp_tree.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace velmora::cli_test {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string pattern = (fs::temp_directory_path() / "velmora-cli-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(buffer.data()).string();
}

TempTree::~TempTree() {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

std::string TempTree::Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

void TempTree::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in)
        return "<missing>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempTree::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
}

bool TempTree::Exists(const std::string& relative) const {
    return fs::exists(Path(relative));
}

void TempTree::SetReadOnly(const std::string& relative, bool read_only) const {
    fs::permissions(Path(relative), fs::perms::owner_write,
                    read_only ? fs::perm_options::remove : fs::perm_options::add);
}

bool TempTree::IsReadOnly(const std::string& relative) const {
    return (fs::status(Path(relative)).permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::size_t TempTree::EntryCount() const {
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(root_);
         it != fs::recursive_directory_iterator(); ++it) {
        ++count;
    }
    return count;
}

}  // namespace velmora::cli_test
