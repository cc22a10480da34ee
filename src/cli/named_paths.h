// The NAMEs of the command line as runs: a bare name is a file of the start folder, as a selected
// row of the file list; a NAME with a '/' (or "." and "..") is a path taken from the start
// folder, a file of its folder or a folder walked as -C would walk it. Each folder is one run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct FolderRun {
    std::string folder;               // the real path, the run's start folder
    std::vector<std::string> names;   // bare names in it; empty: the files the mask takes
    bool include_subfolders = false;  // chkSubfolder of this run
    // How the user named them, for the paths of the messages: each of names as given (a bare
    // name, or the NAME of a file named by path), and the folder as named (the NAME of a folder
    // named whole, the folder part of the first file named by path), nothing for the start
    // folder. Relative to the start folder as the user named it.
    std::vector<std::string> given_names;
    std::optional<std::string> given_folder;
};

struct RunPlan {
    std::vector<FolderRun> runs;  // in the order the folders were first named
    std::string error;            // one line when the names cannot be done; nothing is touched
};

// start_folder is the real path of the -C folder. Without a path among names the plan is one run
// of the start folder with all names, as vlm always took them. With paths: the bare names are
// one run of the start folder; the files named by path are done folder by folder, only those
// files (-R does not widen them); a folder named is walked whole, with its subfolders under -R.
// A file that two runs would both take is refused, so no file is converted twice.
RunPlan PlanRuns(const std::string& start_folder, const std::vector<std::string>& names,
                 bool recursive);

// Whether a NAME is a path rather than a bare name of the start folder.
bool IsPathName(const std::string& name);

}  // namespace velmora::cli
