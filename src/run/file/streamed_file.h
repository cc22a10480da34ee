// A large file converted and written a stretch at a time, with only the bytes of the pieces at
// hand in memory (a piece longer than a stretch goes in parts, unless its tags are stripped): the
// same cut into pieces, the same options for each piece, the same new bytes, rows, counters and
// checks as the file read whole gets (WholeFile). The new bytes go to the temporary file from
// the first stretch that differs from the old bytes on (those before it are copied from the
// file); a file whose new bytes are all its old ones keeps its inode, and a check run writes
// nothing.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/chunked_file.h"
#include "run/file/converted_file.h"
#include "run/file/finish.h"
#include "run/file/piece_stream.h"
#include "run/file/turn_parts.h"

namespace velmora {

class StreamedFile {
  public:
    // Opens the file (ChunkedRead) in the level's folder. Throws as ChunkedRead does.
    // program: what the turn converts the file with (the level's program); in a level that
    // takes each file's own table, the program of the table the start of the file tells.
    StreamedFile(TurnParts& parts, LevelProgram& program, const std::string& name,
                 const std::string& path);

    // The turn of the file read with this shortfall (ChunkedRead::Finish); make_writable as for
    // WholeFile. A file with other names, or one a rename would rob of something, is written in
    // place at the end, from the temporary file that gathered its new bytes. Nothing when the
    // file must be read whole after all: a pause changed the options of its pieces half-way
    // (all of them follow the options after the last pause), or its rewrite found only at its
    // end that it must be written in place. Throws as the read and WholeFile do, with the
    // counters back.
    std::optional<Next> Run(int shortfall, bool make_writable);

  private:
    // How a stretch of the stream came out: on to the next one (kOn; kRead: nothing converted,
    // read on), or the turn ends, with the level (kEndLevel) or to read the file whole (kWhole).
    enum class Flow { kOn, kRead, kEndLevel, kWhole };

    Flow Step(PieceStream::Step step);
    Flow Part(std::deque<std::string>& own_bytes, std::vector<std::string_view>& stretches);
    Flow Pieces(std::deque<std::string>& own_bytes, std::vector<std::string_view>& stretches);
    std::optional<PieceRecipe> RecipeOfPiece();
    Flow Refused() const { return refused_ ? Flow::kEndLevel : Flow::kWhole; }
    void Write(const std::vector<std::string_view>& stretches);
    void BeginRewrite();
    std::optional<Next> End(const FileIdentity& identity, bool make_writable);

    TurnParts& parts_;
    LevelProgram* program_;
    const std::string& name_;
    const std::string& path_;
    Finish finish_;
    ChunkedRead read_;
    std::optional<PieceStream> stream_;  // made once the file is known to be streamed
    std::vector<PieceSpan> spans_;
    std::vector<std::string_view> pieces_;
    CounterMark mark_;
    ChangeCounts changes_;           // a check run's
    bool same_ = true;               // the new bytes so far are the file's bytes
    unsigned long long length_ = 0;  // of the new bytes so far
    // The temporary file, with the new bytes so far, made when they first differ from the old.
    std::optional<ChunkedRewrite> rewrite_;
    // A rename would lose something of the file (its other names, an owner the runner cannot
    // give back): the temporary file only gathers the new bytes, which then go into the file
    // itself a stretch at a time.
    bool in_place_ = false;
    std::optional<PieceRecipe> first_recipe_;
    // The piece whose first bytes went in parts: its recipe, its new bytes so far, and how much
    // of the part on offer is known to hold no byte it may be cut after.
    std::optional<PieceRecipe> part_recipe_;
    long long part_bytes_ = 0;
    std::size_t part_scanned_ = 0;
    // Why the recipe of a piece was refused: the level ends, or (none) the file is read whole.
    std::optional<Next> refused_;
};

}  // namespace velmora
