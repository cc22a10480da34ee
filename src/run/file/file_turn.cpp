#include "run/file/file_turn.h"

#include <algorithm>
#include <utility>

#include "fs/attributes.h"
#include "fs/path.h"
#include "run/file/streamed_file.h"
#include "run/file/whole_file.h"
#include "run/walker_texts.h"

namespace velmora {

FileTurns::FileTurns(RunHost& host, TurnParts& parts, const std::vector<std::string>& names,
                     bool one_file, std::string& where, std::unique_ptr<PrepareThreads>& pool,
                     const JournalBlocks& blocks)
    : host_(host),
      parts_(parts),
      names_(names),
      one_file_(one_file),
      where_(where),
      pool_(pool),
      blocks_(blocks) {}

Next FileTurns::Run(std::size_t index) {
    const std::string& name = names_[index];
    if (one_file_)
        host_.SetMaskText(name);
    where_ = JoinPath(parts_.folder.path(), name);
    const std::string path = where_;
    parts_.report.ShowCurrentFile(run_texts::CurrentFileText(path));
    parts_.report.ShowFolderProgress(index + 1, names_.size());
    parts_.counters.CountFile();
    const FolderRef& folder = parts_.folder.Get();
    if (index == 0 && parts_.tuning.prepare_threads > 0 && !parts_.settings.dry_run &&
        names_.size() > 1)
        StartPreparing(folder);
    if (const std::string* journal = blocks_.Blocking(name)) {
        parts_.report.FileMessage(path, run_texts::KeptForJournalMessage(path, *journal));
        return Next::kNextName;
    }

    // A file whose read ends early is handled once more with shortfall 4; a read-only file the
    // user let be changed is not asked about again.
    bool write_allowed = false;
    for (int shortfall = 0;; shortfall = 4) {
        // The file as it was read ahead, if it was: taken before the file's status is read, so
        // that one look at the status serves both.
        std::optional<PreparedFile> prepared;
        if (shortfall == 0 && preparer_)
            prepared = preparer_->Take(index);
        const FileStatus status = LookAtFileIn(folder, name);
        if (const std::optional<Next> next = Look(path, status, write_allowed, prepared))
            return *next;
        if (!status.read_only && prepared && SameFile(status, prepared->identity)) {
            // Still the file that was read.
            return WholeFile(parts_, parts_.plan.program(), name, path)
                .Run(prepared->text, prepared->identity, std::move(prepared->read_file), &*prepared,
                     false);
        }
        if (prepared)
            ++parts_.stats.prepared_dropped;
        if (const std::optional<Next> next = Read(name, path, status, shortfall))
            return *next;
    }
}

// The level's files prepared ahead from now on, with the options last read, and with the table
// check of the moment's old table: at its turn a file checked against another is checked again.
void FileTurns::StartPreparing(const FolderRef& folder) {
    if (!pool_)
        pool_ = std::make_unique<PrepareThreads>(parts_.tuning.prepare_threads);
    FilePreparer::Limits limits;
    // A file is either prepared ahead or streamed.
    limits.largest_file = std::min(kLargeFileBytes, parts_.tuning.stream_above);
    limits.in_step = parts_.tuning.prepare_in_step;
    limits.files_ahead = parts_.tuning.files_ahead;
    const RunOptions& options = parts_.options.last();
    LevelPlan& plan = parts_.plan;
    // Each file's own table chosen ahead, as its turn would choose it.
    OwnTableAhead own;
    if (plan.takes_own_table())
        own = {&plan.own_programs(), &plan.Detector()};
    preparer_ = std::make_unique<FilePreparer>(*pool_, folder, names_, plan.program(),
                                               parts_.options.LastRecipe(), limits,
                                               plan.TableCheck(options), plan.CheckJob(options),
                                               own);
    parts_.preparer = preparer_.get();
    // A rewrite that finds the disk full first frees what the prepared files hold.
    parts_.writes.release_space = [preparer = preparer_.get()] { preparer->DropAll(); };
}

// The file's status: a special file is never opened (a read of a pipe or a device may wait or
// change the device); a read-only one is asked about, once. A Next where that ends the turn.
std::optional<Next> FileTurns::Look(const std::string& path, const FileStatus& status,
                                    bool& write_allowed,
                                    const std::optional<PreparedFile>& prepared) {
    if (status.special) {
        if (prepared)
            ++parts_.stats.prepared_dropped;
        parts_.report.FileMessage(path, run_texts::NotAnOrdinaryFileMessage(path));
        return Next::kNextName;
    }
    if (!status.read_only || write_allowed)
        return std::nullopt;  // a read-only file was answered before the read that ended early
    const Answer answer =
        parts_.report.Ask(run_texts::ReadOnlyQuestion(path), MessageIcon::kWarning, kWalkerTitle);
    if (answer == Answer::kNo) {
        parts_.report.Row(run_texts::ReadOnlyRow(path));
        return Next::kNextName;
    }
    if (answer == Answer::kCancel) {
        parts_.report.EndLevelEarly();
        return Next::kEndLevel;
    }
    // Its write permission is given back only where its bytes change.
    write_allowed = true;
    return std::nullopt;
}

// The file read now: streamed where it is large, else read whole. Nothing where its read ended
// early the first time (it is read once more); a second time, it keeps its bytes, and the user
// is told.
std::optional<Next> FileTurns::Read(const std::string& name, const std::string& path,
                                    const FileStatus& status, int shortfall) {
    std::optional<std::string> text;
    FileIdentity identity;
    UniqueFd read_file;
    try {
        if (Streamed(status)) {
            LevelPlan& plan = parts_.plan;
            if (plan.takes_own_table())
                plan.OwnTableTaken();  // not yet for this file
            if (const std::optional<Next> next =
                    StreamedFile(parts_, plan.program(), name, path).Run(shortfall, status.read_only))
                return *next;
            if (plan.takes_own_table() && plan.OwnTableTaken())
                parts_.counters.own_plan().Remove(plan.own_choice());  // judged again, whole
        }
        text = ReadFileTextIn(parts_.folder.Get(), name, shortfall, &identity, &read_file);
    } catch (const PlatformError& error) {
        if (error.number() == kErrFileKept) {
            // Another run writes it in place now: it stays as it is.
            parts_.report.FileMessage(path, error.description());
            return Next::kNextName;
        }
        if (error.number() != kErrInputPastEnd)
            throw;
        if (shortfall == 0)
            return std::nullopt;
        parts_.report.FileMessage(path, run_texts::ChangedWhileReadingMessage(path));
        return Next::kNextName;
    }
    return WholeFile(parts_, parts_.plan.program(), name, path)
        .Run(*text, identity, std::move(read_file), nullptr, status.read_only);
}

// A file larger than a stretch of the stream goes as one (StreamedFile), unless its level
// converts whole pages, or a check run looks for the bytes the new code page would misread
// (their places count from the file's start).
bool FileTurns::Streamed(const FileStatus& status) const {
    // A level that takes each file's own table streams where it converts pieces.
    const LevelPlan& plan = parts_.plan;
    const bool own = plan.takes_own_table();
    const bool pages = own ? plan.own_job().whole_page : plan.converts_pages();
    return status.identity.size > parts_.tuning.stream_above && !pages &&
           !(parts_.settings.dry_run && (plan.checks_misread() || own));
}

}  // namespace velmora
