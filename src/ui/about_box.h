// The About box: who made the program and on what terms it may be passed on.
#pragma once

#include <string>

namespace velmora {

inline constexpr const char* kAboutTitle = "About Orva. Velmora";
// The program's web address, which the About box names and the footer shows before the first
// run. It has none of its own yet: an empty one, rather than an address that leads nowhere.
inline constexpr const char* kWebAddress = "";

// The 14 lines of the box, separated by CR LF, without a line end after the last.
std::string AboutText();

}  // namespace velmora
