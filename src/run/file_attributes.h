// The read-only attribute of a file, as the walker sees it: a missing owner write permission.
#pragma once

#include <string>

namespace velmora {

// True when the ordinary file at path lacks the owner's write permission. Throws PlatformError: 53
// when the path does not exist or is a symbolic link (the file list never shows one, and the walk
// never follows one out of its tree), other errors by their number.
bool IsReadOnly(const std::string& path);

// Attributes set to normal: the owner's write permission is given back, other bits are kept.
// Throws PlatformError.
void SetAttributesNormal(const std::string& path);

}  // namespace velmora
