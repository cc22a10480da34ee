// A large file's text as a stream of its pieces: read a stretch at a time and cut exactly where
// SplitPieceSpans cuts the whole text, so that only the bytes of the pieces at hand are in
// memory, whatever the file's size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fs/chunked_file.h"
#include "run/run_tuning.h"
#include "text/piece_cutter.h"
#include "text/pieces.h"

namespace velmora {

class PieceStream {
  public:
    enum class Step {
        kPieces,   // spans name the next pieces in window()
        kPart,     // spans names the bytes so far of the piece being cut, which may be given
                   // in a part (TakePart says how many); the first span that kPieces gives next
                   // is that piece, or its rest
        kDone,     // every piece has been given
        kStopped,  // the pause check asked to stop
    };

    // read: the file, from its start; chunk: how much is read at a time.
    PieceStream(ChunkedRead& read, PauseCheck pause_check, std::size_t chunk = kStreamChunkBytes);

    // Reads until the window holds at least `size` bytes, or the whole text.
    void Fill(std::size_t size);
    // The next pieces that the bytes read settle, as spans into window(); the bytes of the
    // pieces given before leave the window first. Throws what the read throws.
    Step Next(std::vector<PieceSpan>& spans);

    // After kPart: the first length bytes of it are converted and written (0: none, and the
    // stream reads on before it offers a part again).
    void TakePart(std::size_t length);

    // The text's bytes from its offset window_base() on, as read so far.
    std::string_view window() const { return std::string_view(buffer_.data(), length_); }
    // The same bytes as the start of a buffer, where the pieces are converted in place.
    std::string& buffer() { return buffer_; }
    std::size_t window_base() const { return base_; }
    bool at_end() const { return at_end_; }

  private:
    void ReadChunk();

    ChunkedRead& read_;
    PieceCutter cutter_;
    std::size_t chunk_;
    // Its first length_ bytes are the window; the rest is room for the next read, kept from
    // one read to the next, so that no read pays for clearing it.
    std::string buffer_;
    std::size_t length_ = 0;
    std::size_t base_ = 0;
    bool at_end_ = false;
    bool part_refused_ = false;  // no part until more is read
};

}  // namespace velmora
