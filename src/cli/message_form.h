// The form of vlm's messages on standard error: "vlm: PATH: text", the path as the user named
// it, and "vlm: text" for a message about no path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

// A file of a run as the user named it.
struct GivenName {
    std::string name;   // its bare name in the run's folder
    std::string given;  // the path as the user named it
};

// How the user named the paths of one run (the file system's bytes, not yet shown).
struct PathNaming {
    std::string folder;        // the run's folder, its real path as the walk names its paths
    std::string given_folder;  // that folder as named; empty: the current folder
    std::vector<GivenName> files;
};

// The user's spelling of what the walk names name, from the folder the user named it in: the
// -C folder (empty without -C) joined with it, an absolute NAME as it is.
std::string NamedFrom(const std::string& start_folder, const std::string& name);

// The path of a message (the walk's, the real folder and below) as the user named it: a file
// named as given, anything else below the folder under the folder's name (bare, relative, when
// that is the current folder), the folder itself as named ("." for the current one). A path
// outside the folder stays as it is.
std::string PathAsNamed(const PathNaming& naming, const std::string& path);

// The lines of a message (LF line ends) on standard error: "vlm: " and the shown path with ": "
// before its first line (without a path, "vlm: " alone), each further line indented by two
// spaces, so that a message reads as one unit and every "vlm: " at a line's start begins one;
// the empty lines that space a box's text are left out. Every line ends with LF.
std::string MessageLines(std::string_view shown_path, std::string_view text);

}  // namespace velmora::cli
