// Cutting a text into pieces as its bytes arrive, a stretch at a time, at exactly the places
// where SplitPieceSpans cuts the whole text: a file of any size is converted with only the
// bytes of its current pieces in memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "text/pieces.h"

namespace velmora {

class PieceCutter {
  public:
    enum class Step {
        kPiece,    // piece holds the next piece
        kMore,     // the bytes so far settle no further piece: more of them, or the end
        kDone,     // every piece has been given
        kStopped,  // the pause check asked to stop
    };

    // pause_check is called where SplitPieceSpans calls it, as often and in the same order.
    explicit PieceCutter(PauseCheck pause_check) : pause_check_(std::move(pause_check)) {}

    // The next piece that the bytes so far settle. window holds the text's bytes from offset
    // base on (at least those from keep_from() on), and at_end tells that the text ends where
    // the window does. The spans are places in the whole text.
    Step Next(std::string_view window, std::size_t base, bool at_end, PieceSpan& piece);

    // Where the bytes still needed begin: those before it may leave the window.
    std::size_t keep_from() const { return partial_ ? given_ : start_; }

    // A piece can be longer than anyone wants to hold (a text without CR LF is one piece): its
    // bytes may be given in parts while its cut is still being looked for. True, with part (a
    // place in the whole text), when at least min_length bytes of the piece being cut are in
    // the window (which ends at window_end) and not yet given; the part leaves out the window's
    // last two bytes, which may be the text's final line end.
    bool PartOffered(std::size_t window_end, std::size_t min_length, PieceSpan& part) const;
    // The first length bytes of the part offered are given (0: none): the piece continues
    // after them, and the next piece Next gives is the rest of it.
    void TakePart(std::size_t length);
    // The piece Next gave last is the rest of a piece whose first bytes were given in parts.
    bool continues() const { return continues_; }

  private:
    enum class Phase { kFirst, kLoop, kLast, kDone };
    Step NextWhole(std::string_view window, std::size_t base, bool at_end, PieceSpan& piece);
    // The first CR followed by LF at or after search_from_, as FindCut finds it in the whole
    // text; false when the window cannot tell yet (found stays npos at the text's end).
    bool FindCut(std::string_view window, std::size_t base, bool at_end, std::size_t& found);
    bool Paused();

    PauseCheck pause_check_;
    Phase phase_ = Phase::kFirst;
    std::size_t start_ = 0;         // where the piece being cut begins
    std::size_t search_from_ = 0;   // where the search for its cut goes on
    bool searching_ = false;        // the cut's search has begun
    bool paused_for_turn_ = false;  // the pause of the loop's turn is made
    bool partial_ = false;          // bytes of the piece being cut have been given in parts
    std::size_t given_ = 0;         // up to here, when partial_
    bool continues_ = false;        // the piece given last is the rest of a partial one
};

}  // namespace velmora
