// Removes every HTML tag (a "<", what follows it, and the first ">" after it) from one piece.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string StripTags(std::string_view piece);

// The straightforward form; the reference that faster forms must equal.
std::string StripTagsPlain(std::string_view piece);

}  // namespace velmora
