#include "text/piece_cutter.h"

namespace velmora {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

bool PieceCutter::Paused() {
    return pause_check_ && pause_check_();
}

bool PieceCutter::FindCut(std::string_view window, std::size_t base, bool at_end,
                          std::size_t& found) {
    const std::size_t end = base + window.size();
    std::size_t p = search_from_;
    for (;;) {
        const std::size_t at = p < end ? window.find(kCr, p - base) : std::string_view::npos;
        if (at == std::string_view::npos) {
            // Nothing more in the window: at the text's end there is no cut, else the search
            // goes on with the next bytes.
            search_from_ = end;
            found = std::string_view::npos;
            return at_end;
        }
        p = base + at;
        if (p + 1 == end) {
            // A CR as the last byte so far: what follows it decides.
            search_from_ = p;
            found = std::string_view::npos;
            return at_end;
        }
        if (window[at + 1] == kLf) {
            found = p;
            return true;
        }
        ++p;
    }
}

PieceCutter::Step PieceCutter::Next(std::string_view window, std::size_t base, bool at_end,
                                    PieceSpan& piece) {
    const Step step = NextWhole(window, base, at_end, piece);
    continues_ = false;
    if (step == Step::kPiece && partial_) {
        // The piece's first bytes are given already.
        piece = {given_, piece.offset + piece.length - given_};
        partial_ = false;
        continues_ = true;
    }
    return step;
}

bool PieceCutter::PartOffered(std::size_t window_end, std::size_t min_length,
                              PieceSpan& part) const {
    // Only while the cut of a piece is looked for: the bytes before the search are the
    // piece's, and the search has looked at every byte the window holds.
    if ((phase_ != Phase::kFirst && phase_ != Phase::kLoop) || !searching_)
        return false;
    const std::size_t from = keep_from();
    if (window_end < from + min_length + 2 || min_length == 0)
        return false;
    part = {from, window_end - 2 - from};
    return true;
}

void PieceCutter::TakePart(std::size_t length) {
    if (length == 0)
        return;
    given_ = keep_from() + length;
    partial_ = true;
}

PieceCutter::Step PieceCutter::NextWhole(std::string_view window, std::size_t base, bool at_end,
                                         PieceSpan& piece) {
    const std::size_t end = base + window.size();
    const auto ends_with_cr_lf = [&](std::size_t from) {
        return end - from >= 2 && window[end - 2 - base] == kCr && window[end - 1 - base] == kLf;
    };
    for (;;) {
        switch (phase_) {
            case Phase::kDone:
                return Step::kDone;
            case Phase::kFirst: {
                if (!searching_) {
                    if (end < kPieceLength) {
                        if (!at_end)
                            return Step::kMore;
                        // A short text is one piece, without its final line end.
                        piece = {0, ends_with_cr_lf(0) ? end - 2 : end};
                        phase_ = Phase::kDone;
                        return Step::kPiece;
                    }
                    if (Paused())
                        return Step::kStopped;
                    searching_ = true;
                    search_from_ = kPieceLength - 1;
                }
                std::size_t cut = 0;
                if (!FindCut(window, base, at_end, cut))
                    return Step::kMore;
                searching_ = false;
                if (cut == std::string_view::npos) {
                    piece = {0, end};
                    phase_ = Phase::kDone;
                    return Step::kPiece;
                }
                piece = {0, cut};
                start_ = cut + 2;
                phase_ = Phase::kLoop;
                return Step::kPiece;
            }
            case Phase::kLoop: {
                if (!searching_) {
                    // Each turn of the whole-text loop begins with its pause, then asks whether
                    // a further cut may come: only while start + 16001 < L (1-based start).
                    if (!paused_for_turn_) {
                        if (Paused())
                            return Step::kStopped;
                        paused_for_turn_ = true;
                    }
                    if (!(start_ + 1 + kPieceLength + 1 < end)) {
                        if (!at_end)
                            return Step::kMore;
                        phase_ = Phase::kLast;
                        continue;
                    }
                    searching_ = true;
                    search_from_ = start_ + kPieceLength;
                }
                std::size_t cut = 0;
                if (!FindCut(window, base, at_end, cut))
                    return Step::kMore;
                searching_ = false;
                paused_for_turn_ = false;
                if (cut == std::string_view::npos) {
                    phase_ = Phase::kLast;
                    continue;
                }
                piece = {start_, cut - start_};
                start_ = cut + 2;
                return Step::kPiece;
            }
            case Phase::kLast: {
                // The rest after the last cut, without its final line end; nothing after the
                // cut gives no piece.
                phase_ = Phase::kDone;
                if (start_ < end) {
                    piece = {start_, ends_with_cr_lf(start_) ? end - start_ - 2 : end - start_};
                    return Step::kPiece;
                }
                return Step::kDone;
            }
        }
    }
}

}  // namespace velmora
