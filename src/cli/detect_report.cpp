/*
 * Builds one report line from a file's path and the detection made for it.
 */
#include "cli/detect_report.h"

#include "base/shown_path.h"
#include "run/walker_texts.h"

namespace velmora::cli {

std::string DetectionLine(const DetectedFile& file) {
    return ShownPath(file.path) + ": " + run_texts::DetectionText(file.detection) + "\n";
}

}  // namespace velmora::cli
