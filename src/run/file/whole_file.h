// A file read whole, converted piece by piece (or as one page, in a level that converts whole
// pages), and handed to its turn's end. The pieces stay in the text where their conversion keeps
// their length (a one-byte table, a search text of the same length or not found); a piece that
// changes its length, or loses its tags, gets bytes of its own. A rewrite prepared ahead is put
// in place when it holds exactly these bytes.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_read.h"
#include "run/file/converted_file.h"
#include "run/file/finish.h"
#include "run/file/turn_parts.h"

namespace velmora {

class WholeFile {
  public:
    // program: what the turn converts the file with (the level's program); in a level that
    // takes each file's own table, the program of the table its judgement chooses.
    WholeFile(TurnParts& parts, LevelProgram& program, const std::string& name,
              const std::string& path)
        : parts_(parts), program_(&program), name_(name), path_(path), finish_(parts, name, path) {}

    // text: the file's bytes as read (converted in place), with the identity it was read with
    // and the file read, held open; prepared: the file as prepared ahead, when it still is that
    // file; make_writable: a read-only file the user let be changed, which gets its write
    // permission only where its bytes change.
    Next Run(std::string& text, const FileIdentity& identity, UniqueFd read_file,
             PreparedFile* prepared, bool make_writable);

  private:
    std::optional<Next> ConvertPieces(std::string& text, const std::vector<PieceSpan>& spans,
                                      ConvertedFile& bytes, std::vector<std::string_view>& pieces,
                                      std::deque<std::string>& own_bytes);
    std::optional<std::string_view> ConvertPage(const std::string& text, const PieceRecipe& recipe,
                                                std::deque<std::string>& own_bytes,
                                                ChangeCounts* changes);
    PreparedRewrite Make(const std::vector<std::string_view>& stretches, const ConvertedFile& bytes,
                         UniqueFd& read_file, PreparedFile* prepared);
    PreparedRewrite Prepare(const std::vector<std::string_view>& stretches,
                            const FileIdentity& identity, int read_fd);

    TurnParts& parts_;
    LevelProgram* program_;
    const std::string& name_;
    const std::string& path_;
    Finish finish_;
};

}  // namespace velmora
