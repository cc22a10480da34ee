// The private folder in which vlm converts its standard input as one file: "vlm-ulaz-XXXXXX"
// under the folder for temporary files, owner-only, held by its run with a lock on a file in it
// (fs/run_locks.h) as long as the run lives. A run killed before it removed its folder leaves
// it; the next one of the same user removes it, and only such a folder: its exact name, a
// folder of this user with owner-only rights, holding nothing but what a run puts there, and
// held by no live run.
#pragma once

#include <string>

#include "fs/unique_fd.h"

namespace velmora {

class InputFolder {
  public:
    // Removes what killed runs of this user left under base, then makes a new folder there.
    // folder() is empty where it could not be made (errno says why).
    explicit InputFolder(const std::string& base);
    // Removes the folder with what is in it.
    ~InputFolder();
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
    UniqueFd lock_;
};

// Removes the input folders under base that killed runs of this user left (as above), each
// with what is in it; returns how many. Anything else under base is left as it is.
int RemoveDeadInputFolders(const std::string& base);

}  // namespace velmora
