// The table check of one file's text: whether converting it as the run's job says would harm it
// (its letters surely in another table than the old one, so that the conversion would change
// bytes that are not letters of the old table; or real UTF-8 that a job into "Pravi UTF-8"
// would decode a second time), so that the run leaves it as it was. The same for a level's turn
// and for a thread that prepares the file ahead, so that a check made ahead is the check the
// turn would make.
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

// The first bytes of text, size at most, not cut inside a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t size);

// The job a check is made for: the old and the new table (selector names) and whether it
// converts whole pages.
struct TableCheckJob {
    std::string old_table;
    std::string new_table;
    bool whole_page = false;
    bool operator==(const TableCheckJob&) const = default;
};

// Why the check leaves a file, with the detection it read.
struct TableCheckFinding {
    ConversionVerdict verdict = ConversionVerdict::kHarmful;
    Detection detection;
};

// The finding that leaves text as it was, or nothing when the file is to be converted: a
// table the detector does not know is never ruled out; a look at the text's start that finds
// the letters surely in the old table settles it; otherwise the whole text, or its first 64 KB,
// decides.
std::optional<TableCheckFinding> LettersElsewhere(const TableDetector& detector,
                                                  const TableCheckJob& job, std::string_view text);

// A check made ahead of the file's turn, for the job it was made for.
struct AheadTableCheck {
    TableCheckJob job;
    std::optional<TableCheckFinding> elsewhere;
};

}  // namespace velmora
