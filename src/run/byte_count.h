// The byte counter as the window shows it.
#pragma once

#include <string>

namespace velmora {

// "# ### ##0": digits from the right, blanks kept even where no digit stands before them.
std::string FormatByteCount(long long value);

}  // namespace velmora
