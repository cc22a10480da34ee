// A temporary directory tree on the real file system, removed with everything in it.
#pragma once

#include <string>

namespace velmora::testing {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    // root + "/" + relative (relative may be empty).
    std::string Path(const std::string& relative) const;
    // Creates the folder and its parents.
    std::string MakeFolder(const std::string& relative) const;
    // Writes the bytes, creating the parent folders.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    unsigned Mode(const std::string& relative) const;

  private:
    std::string root_;
};

}  // namespace velmora::testing
