// The table check of one file's text: whether its letters are surely in another table than the
// old one (or in UTF-8), so that the run leaves it as it was. The same for a level's turn and
// for a thread that prepares the file ahead, so that a check made ahead is the check the turn
// would make.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/detect.h"

namespace velmora {

// The most of a file's start the check looks at: a stream of a large file reads this much
// before it decides.
inline constexpr std::size_t kLastLook = std::size_t{64} << 10;

// The detection that rules old_table out for text, or nothing when the file is to be converted:
// a table the detector does not know is never ruled out; a look at the text's start that finds
// the letters surely in the old table settles it; otherwise the whole text, or its first 64 KB,
// decides.
std::optional<Detection> LettersElsewhere(const TableDetector& detector,
                                          const std::string& old_table, std::string_view text);

// A check made ahead of the file's turn, for the old table it was made against.
struct AheadTableCheck {
    std::string old_table;
    std::optional<Detection> elsewhere;
};

}  // namespace velmora
