// Paths as the program shows them: a folder and a name joined, and a path taken apart.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Folder and name joined with "/" unless the folder already ends with one (or is empty).
std::string JoinPath(std::string_view folder, std::string_view name);

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOfPath(std::string_view path);

// The last name of a path.
std::string NameOfPath(std::string_view path);

}  // namespace velmora
