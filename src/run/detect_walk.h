// vlm --detect: the files a run would take, each read and its letters' table detected. Nothing
// is written: the files and folders are opened for reading only, and no file is made.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/detect.h"

namespace velmora {

struct DetectWalkOptions {
    std::string start_folder;         // the real path of the start folder
    std::string mask = "*.htm";       // cmbMaska, for the files of each folder without names
    std::vector<std::string> names;   // the selected rows: these names in every folder
    bool include_subfolders = false;  // chkSubfolder
    // With a job: each file's table as a run that takes each file's own would choose it.
    std::optional<OwnTableJob> own_job;
};

struct DetectedFile {
    std::string path;     // as the file system has it (file-system bytes)
    Detection detection;  // when read
    std::string error;    // why it could not be read or listed (Croatian); empty when read
    // With DetectWalkOptions::own_job, when read: what such a run would do with the file.
    std::optional<OwnTableChoice> own;
};

// Walks as a run does: the subfolders first, from the last in the list to the first, each with
// its own subfolders, then the folder's own files (the names given, or the files the mask
// takes), and reports each file in that order. A folder that cannot be listed and a file that
// cannot be read are reported with the error, and the walk goes on.
void DetectFiles(const DetectWalkOptions& options,
                 const std::vector<DetectionCandidate>& candidates,
                 const std::function<void(const DetectedFile&)>& report);

// The detection of one file of a folder from its start, as much as the table check looks at
// (kLastLook), for a look at one file (the window's file list). Reads only. Throws PlatformError
// when the file cannot be read.
Detection DetectFileStart(const std::string& folder, const std::string& name,
                          const TableDetector& detector);

}  // namespace velmora
