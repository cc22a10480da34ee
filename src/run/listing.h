// What the directory list and the file list show: the folder's entries matched against the
// mask, in the order of the lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// True when the name matches the mask: one or more patterns separated by ";", with "*" and "?",
// without regard to letter case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Ordinary files of the folder matching the mask: no hidden (dot) files, no symbolic links, no
// devices, pipes or sockets; in name order without regard to letter case. Throws PlatformError.
std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view mask);

// Full paths of the folder's subfolders: no hidden folders, no symbolic links; same order.
std::vector<std::string> ListFolderSubfolders(const std::string& folder);

// Name order without regard to letter case (ties by bytes).
bool NameLess(std::string_view a, std::string_view b);

}  // namespace velmora
