/*
 * Cuts a chunked read into pieces through a sliding window: Next drops the bytes already cut,
 * gathers spans, and reads on only when the cutter needs more and no span waits.
 */
#include "run/stream_file.h"

#include <utility>

namespace velmora {

PieceStream::PieceStream(ChunkedRead& read, PauseCheck pause_check, std::size_t chunk)
    : read_(read), cutter_(std::move(pause_check)), chunk_(chunk) {
    window_.reserve(chunk_ + kPieceLength);
}

void PieceStream::ReadChunk() {
    // A read that adds nothing marks the end, which also stops Fill short of its size.
    if (read_.ReadMore(window_, chunk_) == 0)
        at_end_ = true;
}

void PieceStream::Fill(std::size_t size) {
    while (!at_end_ && window_.size() < size)
        ReadChunk();
}

PieceStream::Step PieceStream::Next(std::vector<PieceSpan>& spans) {
    spans.clear();
    // The pieces given before are written: only the bytes from the piece being cut on stay.
    const std::size_t keep = cutter_.keep_from();
    if (keep > base_) {
        // With base_ 100 and keep 130, 30 bytes go, so spans from the call before no longer fit
        // the window.
        window_.erase(0, keep - base_);
        base_ = keep;
    }
    for (;;) {
        PieceSpan piece;
        switch (cutter_.Next(window_, base_, at_end_, piece)) {
            case PieceCutter::Step::kPiece:
                // Offsets count from the window's start: 150 with base_ 130 gives 20.
                spans.push_back({piece.offset - base_, piece.length});
                continue;
            case PieceCutter::Step::kMore:
                if (!spans.empty())
                    return Step::kPieces;
                ReadChunk();
                continue;
            case PieceCutter::Step::kDone:
                return spans.empty() ? Step::kDone : Step::kPieces;
            case PieceCutter::Step::kStopped:
                // A stop outranks spans already gathered in this call.
                return Step::kStopped;
        }
    }
}

}  // namespace velmora
