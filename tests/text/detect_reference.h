// The reference form of DetectTable (detect_reference.cpp), for the differential test only.
#pragma once

#include <string_view>
#include <vector>

#include "text/detect.h"

namespace velmora::reference {

Detection DetectTable(std::string_view text, const std::vector<DetectionCandidate>& candidates);

}  // namespace velmora::reference
