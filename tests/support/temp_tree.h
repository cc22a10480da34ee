// A temporary folder tree for one test on the real file system, removed with everything in it
// at the end, and the plain file operations the tests make by full path.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testing {

// The folder for temporary files: TMPDIR, or /tmp.
std::string TempBase();

// Files and folders by full path; a failure throws std::runtime_error.
void MakeDirs(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // without following a symbolic link
// Removes path with everything below it, whatever permissions and immutable flags a test left
// there. What cannot be removed is left (a later run makes folders of its own).
void RemoveTree(const std::string& path);
// Copies a tree of folders and ordinary files, keeping modes.
void CopyTree(const std::string& from, const std::string& to);

// True when path names a temporary file of a rewrite: a hidden ".<name>.vlm-<suffix>".
bool IsTemporaryName(const std::string& path);
// The temporary files of rewrites anywhere under root, by full path.
std::vector<std::string> TemporaryFilesUnder(const std::string& root);

class TempTree {
  public:
    // A fresh folder under TempBase(), or under parent.
    TempTree();
    explicit TempTree(const std::string& parent);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The real absolute path of the root, as vlm and the window show paths. path() is the same;
    // both names are in use.
    const std::string& root() const { return root_; }
    const std::string& path() const { return root_; }
    // root + "/" + relative; the root itself for "".
    std::string Path(const std::string& relative) const;
    std::string operator/(const std::string& relative) const { return Path(relative); }

    // Writes the bytes, creating the parent folders; a file that exists keeps its mode.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    // The bytes of the file, or "<missing>" when there is none to read.
    std::string Read(const std::string& relative) const;
    // Creates the folder and its parents.
    std::string MakeFolder(const std::string& relative) const;
    bool Exists(const std::string& relative) const;    // without following a symbolic link
    unsigned Mode(const std::string& relative) const;  // the permission bits; 0 when missing
    void SetReadOnly(const std::string& relative, bool read_only) const;
    bool IsReadOnly(const std::string& relative) const;
    // Every entry below the root (for "nothing was created").
    std::size_t EntryCount() const;

    // Lets every user into the root (mode 0755), so that a child that has become another user
    // reaches the files inside.
    void OpenToOthers() const;
    // Makes the root the current directory until the tree is removed, when the previous one
    // is current again. True when the root is now the current directory.
    bool EnterAsCurrentFolder();

  private:
    std::string root_;
    std::string previous_folder_;  // set while the root is the current directory
};

}  // namespace velmora::testing
