/*
 * Gives a test real files and folders to work on, through free functions that take full paths and
 * through a class that owns one fresh folder and resolves relative names under it. Failed system
 * calls are mostly turned into std::runtime_error with the text of errno, while lookups such as
 * Read and Mode answer with a plain value. The class constructor stores the resolved path of its
 * folder, and its methods build their paths on that root. Its destructor first leaves the folder
 * if the process had entered it, then hands it to RemoveTree.
 */
#include "support/temp_tree.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::testing {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// FTW_DP marks a folder whose contents have already been visited, so rmdir finds it empty; other
// entries, symbolic links included, are unlinked. A nonzero result stops the walk and becomes
// nftw's result, which sends RemoveTree on to the shell tools.
int RemoveEntry(const char* path, const struct stat*, int type, FTW*) {
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

}  // namespace

std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

void MakeDirs(const std::string& path) {
    std::size_t at = 0;
    while (at != std::string::npos) {
        // Searching from at + 1 skips a leading slash: "/a/b" makes "/a", then "/a/b" once find
        // returns npos and substr takes the whole path.
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            Fail("mkdir " + part);
    }
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    // The file starts with 0600; the fchmod at the end sets mode exactly, free of the umask, and
    // also on a file that already existed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail("create " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            ::close(fd);
            Fail("write " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, mode);
    ::close(fd);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void RemoveTree(const std::string& path) {
    if (path.empty() || path == "/")
        return;
    // A missing path fails here too and goes on to rm -rf, which does not count it as an error.
    if (::nftw(path.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS) == 0)
        return;
    // Undo what a test may have set: immutable and append-only entries and missing
    // permissions. Neither tool follows a symbolic link on its way down, so nothing outside the
    // tree changes.
    const std::string quoted = "'" + path + "'";
    // Semicolons let rm run even where chattr or chmod fails, and make the status tested below
    // that of rm alone.
    const std::string command = "chattr -R -ia " + quoted + " >/dev/null 2>&1; chmod -R u+rwx " +
                                quoted + " >/dev/null 2>&1; rm -rf " + quoted;
    if (std::system(command.c_str()) != 0) {
        // Left; a later run of the suite makes a new folder.
    }
}

void CopyTree(const std::string& from, const std::string& to) {
    // The "/." copies the contents of from, hidden entries included, instead of placing a folder
    // named after it inside to.
    const std::string command = "cp -a '" + from + "/.' '" + to + "/'";
    MakeDirs(to);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("copy failed: " + command);
}

TempTree::TempTree() : TempTree(TempBase()) {}

TempTree::TempTree(const std::string& parent) {
    std::string pattern = parent + "/velmora-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        Fail("mkdtemp " + pattern);
    // Links in parent are resolved here, because EnterAsCurrentFolder compares root_ with the path
    // the system reports for the current folder.
    root_ = fs::canonical(pattern).string();
}

TempTree::~TempTree() {
    if (!previous_folder_.empty() && ::chdir(previous_folder_.c_str()) != 0) {
        // The removal below goes by full path either way.
    }
    RemoveTree(root_);
}

std::string TempTree::Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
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

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in)
        return "<missing>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempTree::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
    return Path(relative);
}

bool TempTree::Exists(const std::string& relative) const {
    return testing::Exists(Path(relative));
}

unsigned TempTree::Mode(const std::string& relative) const {
    struct stat st {};
    if (::lstat(Path(relative).c_str(), &st) != 0)
        return 0;
    // Keeps the set-user-ID, set-group-ID and sticky bits besides the nine rwx bits. An existing
    // entry of mode 0000 also gives 0.
    return st.st_mode & 07777;
}

void TempTree::SetReadOnly(const std::string& relative, bool read_only) const {
    fs::permissions(Path(relative), fs::perms::owner_write,
                    read_only ? fs::perm_options::remove : fs::perm_options::add);
}

bool TempTree::IsReadOnly(const std::string& relative) const {
    // Follows symbolic links, unlike Mode. A missing path has perms::unknown, which has every bit
    // set, so it counts as not read-only.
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

void TempTree::OpenToOthers() const {
    if (::chmod(root_.c_str(), 0755) != 0)
        Fail("chmod " + root_);
}

bool TempTree::EnterAsCurrentFolder() {
    std::error_code error;
    const fs::path previous = fs::current_path(error);
    if (error || ::chdir(root_.c_str()) != 0)
        return false;
    // Only the first entry is recorded, so a second call does not replace the folder to return to
    // with the root itself.
    if (previous_folder_.empty())
        previous_folder_ = previous.string();
    return fs::current_path(error) == fs::path(root_) && !error;
}

bool IsTemporaryName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/t/.a.htm.vlm-x1" matches by its last part; "/t/a.htm.vlm-x1" does not, for want of the
    // leading dot.
    return name.size() > 1 && name[0] == '.' && name.find(".vlm-") != std::string::npos;
}

std::vector<std::string> TemporaryFilesUnder(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (IsTemporaryName(entry.path().string()))
            found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace velmora::testing
