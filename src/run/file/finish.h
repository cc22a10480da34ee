// The end of a file's turn, the same whichever way its new bytes were made: a file whose letters
// the table check finds surely in another table keeps its bytes, with its row; a check run's
// rows; a file whose new bytes are its old ones waits in the batch for its row in its turn; a
// rewrite waits for its rename in the committer's batch; a file that keeps its bytes for a reason
// of its own (kErrFileKept) gets its message. Whatever keeps the file's bytes takes back what the
// counters got from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/platform_error.h"
#include "fs/attributes.h"
#include "fs/chunked_file.h"
#include "fs/in_place_write.h"
#include "run/file/converted_file.h"
#include "run/file/turn_parts.h"

namespace velmora {

class Finish {
  public:
    Finish(TurnParts& parts, const std::string& name, const std::string& path)
        : parts_(parts), name_(name), path_(path) {}

    // With the table check on: a file that the level's job would harm (its letters surely in
    // another table than the old one, already converted or in a third; or real UTF-8 that a job
    // into "Pravi UTF-8" would decode again) keeps its bytes, with its row, and the file counter
    // goes back; true then. A check made ahead for the same job is taken as it is: the same
    // detector and the same text give the same answer.
    bool NotInOldTable(std::string_view text, const PreparedFile* prepared);
    // In a level that takes each file's own table: the program of the file's table, as chosen
    // ahead where it was, else from text (OwnTable), or from a choice made now (UseOwnTable).
    // Null when the file keeps its bytes, with its row (unsure, mixed, or a table the new one
    // does not fit): it is not counted.
    LevelProgram* OwnTable(std::string_view text, const PreparedFile* prepared);
    LevelProgram* UseOwnTable(const OwnTableChoice& choice);
    // A page that a job of letters into "Unicode UTF-8" (references) leaves with bytes from
    // 0x80 up that are not UTF-8 under a UTF-8 declaration: its row, counted; else nothing. The
    // old text tells at once where it has no such byte. Told with the table check on, so that
    // the run without it keeps the rows it always had.
    std::string FalseUtf8RowOf(std::string_view old_text,
                               const std::vector<std::string_view>& stretches);
    // A check run's rows (nothing is written), or a file whose new bytes are its old ones (its
    // prepared rewrite goes, and it stays as it is: its inode, its times, its links): true when
    // either ends the turn.
    bool Settled(const ConvertedFile& bytes, PreparedFile* prepared);
    // The file's rewrite, from make(): first its write permission where the user let a read-only
    // file be changed (make_writable), which updates bytes.identity. Nothing where the file keeps
    // its bytes for a reason of its own, with its message; any other error goes on. Either way
    // the counters go back to bytes.mark.
    template <typename Make>
    std::optional<PreparedRewrite> Rewrite(ConvertedFile& bytes, int read_fd, bool make_writable,
                                           Make&& make) {
        try {
            if (make_writable)
                SetAttributesNormalOf(read_fd, bytes.identity, path_);
            return make();
        } catch (const PlatformError& error) {
            parts_.counters.BackTo(bytes.mark);  // the file keeps its old bytes
            if (error.number() != kErrFileKept)
                throw;
            parts_.report.FileMessage(path_, error.description());
            return std::nullopt;
        }
    }
    // A file that a rename would rob of something: its new bytes (new_bytes) written into it at
    // once, after the files before it, with its row. gathered: the temporary file they come
    // from, if they do, which goes once they are written.
    void WriteInPlace(const NewBytes& new_bytes, const ConvertedFile& bytes,
                      const UniqueFd& read_file, ChunkedRewrite* gathered = nullptr);
    // The rewrite waits for its rename, with the file read held open.
    Next Enqueue(const ConvertedFile& bytes, PreparedRewrite rewrite, UniqueFd read_file);

  private:
    WaitingRewrite Waiting(const ConvertedFile& bytes) const;
    std::string CheckRowOf(const ConvertedFile& bytes) const;
    // What a file's row says after its size: in a level that takes each file's own table,
    // where its table was found.
    std::string FileNote() const;

    TurnParts& parts_;
    const std::string& name_;
    const std::string& path_;
};

}  // namespace velmora
