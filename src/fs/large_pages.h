// Room for a large text in large pages: a text of many megabytes, read whole, would otherwise
// take one page fault for every 4 KB on its first touch.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// Reserves room for `size` characters in text and, when that is large, asks the system to back
// it with large pages where it can. Changes neither the text nor its length.
void ReserveLargeText(std::string& text, std::size_t size);

}  // namespace velmora
