// Cutting one file's text into pieces at line ends, about every 16000 characters.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kPieceLength = 16000;

// Called at the start of every iteration of the cutting loop; lets pending events run and
// answers true when the run has been asked to stop.
using PauseCheck = std::function<bool()>;

// Where a piece stands in the text.
struct PieceSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The pieces as SplitPieces cuts them, as places in the text.
std::optional<std::vector<PieceSpan>> SplitPieceSpans(std::string_view text,
                                                      const PauseCheck& pause_check);

// Pieces 0 to k (never empty), or nothing when the pause check asked to stop. A cut is made
// only at a CR that is followed by LF, so a text with CR-only line ends loses no character.
std::optional<std::vector<std::string>> SplitPieces(std::string_view text,
                                                    const PauseCheck& pause_check);


// The same bytes as stretches of memory, for one write: pieces that stand in text keep the
// text's own CR LF after them, and stretches that follow each other in memory become one.
std::vector<std::string_view> PieceStretches(const std::vector<std::string_view>& pieces,
                                             std::string_view text);

}  // namespace velmora
