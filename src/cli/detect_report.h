// vlm --detect: one line for each file, in Croatian, with its letters' table and how sure the
// detection is.
#pragma once

#include <string>

#include "run/detect_walk.h"

namespace velmora::cli {

// The line of a file read: "<path>: <text>\n", the path as the rows show it.
std::string DetectionLine(const DetectedFile& file);

}  // namespace velmora::cli
