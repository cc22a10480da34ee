#include "run/file/piece_stream.h"

#include <cstring>
#include <utility>

namespace velmora {

PieceStream::PieceStream(ChunkedRead& read, PauseCheck pause_check, std::size_t chunk)
    : read_(read), cutter_(std::move(pause_check)), chunk_(chunk) {
    buffer_.resize(chunk_ + kPieceLength);
}

void PieceStream::ReadChunk() {
    if (buffer_.size() - length_ < chunk_)
        buffer_.resize(length_ + chunk_);  // a piece longer than the room left
    const std::size_t got = read_.ReadMore(buffer_.data() + length_, chunk_);
    length_ += got;
    if (got < chunk_)
        at_end_ = true;
}

void PieceStream::Fill(std::size_t size) {
    while (!at_end_ && length_ < size)
        ReadChunk();
}

void PieceStream::TakePart(std::size_t length) {
    cutter_.TakePart(length);
    if (length == 0)
        part_refused_ = true;
}

PieceStream::Step PieceStream::Next(std::vector<PieceSpan>& spans) {
    spans.clear();
    // The pieces given before are written: only the bytes from the piece being cut on stay.
    const std::size_t keep = cutter_.keep_from();
    if (keep > base_) {
        const std::size_t gone = keep - base_;
        std::memmove(buffer_.data(), buffer_.data() + gone, length_ - gone);
        length_ -= gone;
        base_ = keep;
    }
    for (;;) {
        PieceSpan piece;
        switch (cutter_.Next(window(), base_, at_end_, piece)) {
            case PieceCutter::Step::kPiece:
                spans.push_back({piece.offset - base_, piece.length});
                continue;
            case PieceCutter::Step::kMore: {
                if (!spans.empty())
                    return Step::kPieces;
                // A piece that grows past a stretch without its cut: its bytes so far, to be
                // given in a part rather than held.
                PieceSpan part;
                if (!part_refused_ && cutter_.PartOffered(base_ + length_, chunk_, part)) {
                    spans.push_back({part.offset - base_, part.length});
                    return Step::kPart;
                }
                ReadChunk();
                part_refused_ = false;
                continue;
            }
            case PieceCutter::Step::kDone:
                return spans.empty() ? Step::kDone : Step::kPieces;
            case PieceCutter::Step::kStopped:
                return Step::kStopped;
        }
    }
}

}  // namespace velmora
