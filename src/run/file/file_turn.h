// The turns of a level's files, one after another: each file's look (its status: a special file
// is never opened, a read-only one is asked about), its source (the file as prepared ahead, read
// whole, or streamed), its conversion and its end. A read that ends early is tried once more.
// The level's files are prepared ahead from the first file's turn on. A file that a journal
// beside it keeps (the level's journal blocks) is left as it is, with its message.
//
// A turn hands its converter (WholeFile, StreamedFile) the program it converts the file with:
// the level's (LevelPlan::program()). Each converter first judges the file (Finish::NotInOldTable,
// the table check, on the text read whole or on the start of the stream) and only then converts
// it; the files prepared ahead are judged and converted ahead with the program their preparer was
// given (StartPreparing). In a level that takes each file from its own table, the table check is
// off and that judgement chooses the file's table instead (Finish::OwnTable, on the start of a
// stream Finish::UseOwnTable), whose program the converter then converts with; the preparer
// chooses ahead in the same way.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fs/attributes.h"
#include "run/ahead/file_preparer.h"
#include "run/ahead/prepare_threads.h"
#include "run/file/journal_blocks.h"
#include "run/file/turn_parts.h"
#include "run/run_host.h"

namespace velmora {

class FileTurns {
  public:
    // names: the level's file set; one_file: the name selected when the run started, shown as
    // the mask; where: the level's current file, for its error trap; pool: the run's threads
    // that prepare files ahead, made at the first level that uses them; blocks: the files the
    // level's journals keep.
    FileTurns(RunHost& host, TurnParts& parts, const std::vector<std::string>& names, bool one_file,
              std::string& where, std::unique_ptr<PrepareThreads>& pool,
              const JournalBlocks& blocks);
    FileTurns(const FileTurns&) = delete;
    FileTurns& operator=(const FileTurns&) = delete;

    // The turn of names[index].
    Next Run(std::size_t index);

  private:
    void StartPreparing(const FolderRef& folder);
    std::optional<Next> Look(const std::string& path, const FileStatus& status, bool& write_allowed,
                             const std::optional<PreparedFile>& prepared);
    std::optional<Next> Read(const std::string& name, const std::string& path,
                             const FileStatus& status, int shortfall);
    bool Streamed(const FileStatus& status) const;

    RunHost& host_;
    TurnParts& parts_;
    const std::vector<std::string>& names_;
    const bool one_file_;
    std::string& where_;
    std::unique_ptr<PrepareThreads>& pool_;
    const JournalBlocks& blocks_;
    std::unique_ptr<FilePreparer> preparer_;
};

}  // namespace velmora
