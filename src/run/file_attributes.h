// The read-only attribute of a file, as the walker sees it: a missing owner write permission.
#pragma once

#include <string>

namespace velmora {

// True when the ordinary file at path lacks the owner's write permission. Throws PlatformError:
// 53 when the path does not exist or names no ordinary file (a symbolic link, a folder, a
// device, a pipe: what the file list never shows), other errors by their number.
bool IsReadOnly(const std::string& path);

// Attributes set to normal: the owner's write permission is given back, other bits are kept.
// Throws PlatformError.
void SetAttributesNormal(const std::string& path);

}  // namespace velmora
