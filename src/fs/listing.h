// The entries of a folder, as the file system records them.
#pragma once

#include <string>
#include <vector>

namespace velmora {

enum class EntryKind { kFile, kFolder };

// The names of the folder's entries of one kind: ordinary files, or folders. Hidden (dot) names,
// symbolic links, devices, pipes and sockets are left out; the order is the folder's own. A path
// longer than the system takes in one call is opened through the folders on its way
// (OpenFolderPath). Throws PlatformError.
std::vector<std::string> ListFolderEntries(const std::string& folder, EntryKind kind);

}  // namespace velmora
