// vlm --detect: one line for each file, in Croatian, with its letters' table and how sure the
// detection is.
#pragma once

#include <string>

#include "run/detect_walk.h"

namespace velmora::cli {

// What a detection says, after the path and ": " (UTF-8):
//   Windows CP-1250 (99 %, 12 slova)
//   Windows CP-1250 ili ISO 8859-2 (isti bajtovi, 99 %, 4 slova)
//   UTF-8 (100 %, 12 slova)
//   bez slova
//   mješovito: Windows CP-1250 i ISO 8859-2
std::string DetectionText(const Detection& detection);

// The line of a file read: "<path>: <text>\n", the path as the rows show it.
std::string DetectionLine(const DetectedFile& file);

}  // namespace velmora::cli
