// How a path reads where the user sees it or saves it: in the log rows and in the messages,
// which are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The path's bytes as they are, except that each control byte (0x00 to 0x1F and 0x7F) and each
// byte that is not part of a valid UTF-8 sequence is written as "\xHH", two upper-case hex
// digits: a name holding a newline stays on its row, and a name in another encoding gives valid
// UTF-8. Every other byte is kept, so a name in UTF-8 without control bytes (Croatian letters
// and backslashes among them) reads exactly as it is. The result is valid UTF-8 without control
// bytes, so showing it once more leaves it as it is.
std::string ShownPath(std::string_view path);

}  // namespace velmora
