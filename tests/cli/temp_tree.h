// A temporary folder tree for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::cli_test {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The real absolute path of the root (as vlm shows paths), or of a path inside it.
    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const;

    void Write(const std::string& relative, const std::string& bytes) const;  // folders made
    std::string Read(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void SetReadOnly(const std::string& relative, bool read_only) const;
    bool IsReadOnly(const std::string& relative) const;
    // Every entry in the tree (for "nothing was created").
    std::size_t EntryCount() const;

  private:
    std::string root_;
};

}  // namespace velmora::cli_test
