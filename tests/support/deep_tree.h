// A tree of folders nested so deep that its paths are longer than the system takes in one call
// (PATH_MAX): made, read and removed one level at a time through the held descriptor of the
// folder above, since no call takes its full paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testing {

// Removes the entry name of the folder held by parent_fd with everything below it, each
// folder opened through the one above it. What is already gone is no error; any other failure
// throws std::runtime_error.
void RemoveTreeAt(int parent_fd, const std::string& name);

class DeepTree {
  public:
    // levels folders under the existing folder parent, each the only subfolder of the one
    // above and named with name_length bytes. Throws std::runtime_error.
    DeepTree(const std::string& parent, int levels, std::size_t name_length);
    // Removes every level, from the deepest up.
    ~DeepTree();
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    int levels() const { return static_cast<int>(names_.size()); }
    // The name of a level's folder (0: the one right under parent) and its full path.
    const std::string& Name(int level) const { return names_.at(static_cast<std::size_t>(level)); }
    std::string Path(int level) const;
    // The level's folder, held.
    int fd(int level) const { return fds_.at(static_cast<std::size_t>(level) + 1); }
    // A file in a level's folder: written (created or replaced) and read back.
    void Write(int level, const std::string& name, const std::string& bytes) const;
    std::string Read(int level, const std::string& name) const;
    // The names of the level's entries, in name order.
    std::vector<std::string> Entries(int level) const;

  private:
    // Lets the levels go and removes them.
    void Remove();

    std::string parent_;
    std::vector<std::string> names_;
    std::vector<int> fds_;  // fds_[0]: parent; fds_[i + 1]: level i
};

}  // namespace velmora::testing
