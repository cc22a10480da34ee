// The About box: who made the program and on what terms it may be passed on.
#pragma once

#include <string>

namespace velmora {

inline constexpr const char* kAboutTitle = "About Orva. Velmora";
inline constexpr const char* kWebAddress = "https://velmora.example/";

// The 14 lines of the box, separated by CR LF, without a line end after the last.
std::string AboutText();

}  // namespace velmora
