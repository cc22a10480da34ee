/*
 * Turns what happens to the files into log rows, messages, counter changes and result flags, in
 * the order of the files. The walk's calls for rows, messages and questions first drain the
 * committer, so that rewrites still waiting are dealt with before anything newer is shown. Drain
 * hands this object to the committer, and the methods that take a WaitingRewrite report through
 * the host or the Show helpers, which do not drain again.
 */
#include "run/report/run_report.h"

#include "run/walker_texts.h"

namespace velmora {

RunReport::RunReport(RunHost& host, Counters& counters, RunResult& result,
                     std::atomic<bool>& stop_requested, Committer& committer)
    : host_(host),
      counters_(counters),
      result_(result),
      stop_requested_(stop_requested),
      committer_(committer) {}

// True means the caller must stop. Events are pumped before the flag is read, so a stop requested
// while they are handled counts at this very pause.
bool RunReport::Pause() {
    host_.PumpEvents();
    if (stop_requested_) {
        Drain();
        result_.stopped = true;
        return true;
    }
    return false;
}

void RunReport::Drain() {
    committer_.Drain(*this);
}

void RunReport::Row(const std::string& row) {
    Drain();
    host_.AppendLog(row);
}

void RunReport::FileMessage(const std::string& path, const std::string& text) {
    Drain();
    ShowFileMessage(path, text);
}

// Unlike FileMessage, this leaves level_ended_early as it was.
void RunReport::LeftoverMessage(const std::string& path, const std::string& text) {
    Drain();
    ShowLeftover(path, text);
}

void RunReport::PageKeptMessage(const std::string& path, const std::string& text) {
    Drain();
    host_.ShowPageKept(path, text, MessageIcon::kError, kWalkerTitle);
    result_.level_ended_early = true;
}

Answer RunReport::Ask(const std::string& text, MessageIcon icon, const std::string& title) {
    Drain();
    return host_.AskYesNoCancel(text, icon, title);
}

// Only the first refusal is shown: it raises the stop flag, which silences later ones and makes
// the next Pause return true. A refusal after a stop was requested just marks the run as stopped.
void RunReport::Refusal(const std::string& text) {
    if (!stop_requested_) {
        host_.ShowMessage(text, MessageIcon::kError, kAppTitle);
        stop_requested_ = true;
        result_.level_ended_early = true;
    }
    result_.stopped = true;
}

// A file that kept its bytes gets its rows without a look at the outcome; otherwise the outcome's
// error decides between a message and the rows.
void RunReport::Settled(const WaitingRewrite& file, const RenameOutcome& outcome) {
    if (file.bytes_kept) {
        host_.AppendLog(run_texts::FileRow(file.path, file.length) + file.note);
        if (!file.next_row.empty())
            host_.AppendLog(file.next_row);
        return;
    }
    if (outcome.error) {
        // These bytes were counted before the rename was settled, so they come off again: 1000
        // counted with 300 for this file leaves 700. The file itself stays in the file count.
        counters_.Uncount(file.counted_bytes);
        if (outcome.error->number() == kErrFileKept)
            ShowFileMessage(file.path, outcome.error->description());
        else
            ShowNotFound(file.path);  // removed by another program since it was read
        return;
    }
    host_.AppendLog(run_texts::FileRow(file.path, file.length) + file.note);
    if (!file.next_row.empty())
        host_.AppendLog(file.next_row);
    if (!outcome.leftover.empty())
        ShowFileMessage(file.path, outcome.leftover);
}

// When a temporary is named, the outcome must also carry an error, because its description goes
// into the message.
void RunReport::Stopped(const WaitingRewrite& file, const RenameOutcome& outcome,
                        long long not_written) {
    (void)file;
    const std::string& temporary = outcome.temporary_left;
    if (!temporary.empty())
        ShowLeftover(temporary,
                     run_texts::TemporaryLeftMessage(temporary, outcome.error->description()));
    counters_.Uncount(not_written);
}

void RunReport::LevelEndedAt(const WaitingRewrite& file, const RenameOutcome& outcome) {
    // The zero leaves the byte counter alone here; this file's own bytes come off in the next
    // step.
    Stopped(file, outcome, 0);
    counters_.Uncount(file.counted_bytes);
    // This comes last because ShowError can throw ProgramEnded, and the counters must be right by
    // then.
    ShowError(*outcome.error, file.path);
}

// Takes back both the bytes and the file's turn, whereas a failed rename in Settled takes back
// only the bytes.
void RunReport::NeverReached(const WaitingRewrite& file) {
    counters_.Uncount(file.counted_bytes);
    counters_.UncountFile();
}

void RunReport::NotDropped(const std::string& temporary, int error) {
    ShowLeftover(temporary, run_texts::TemporaryLeftMessage(
                                temporary, ErrorFromErrno(error, "").description()));
}

void RunReport::StoppedAt(const WaitingRewrite& file) {
    counters_.FilesBackTo(file.file_count);
    // Kept until HandleError, so that the error is reported for this file and not for the one the
    // walk has moved on to.
    stopped_at_ = file.path;
}

void RunReport::ShowFileMessage(const std::string& path, const std::string& text) {
    host_.ShowMessageAbout(path, text, MessageIcon::kError, kWalkerTitle);
    result_.level_ended_early = true;
}

void RunReport::ShowLeftover(const std::string& path, const std::string& text) {
    host_.ShowMessageAbout(path, text, MessageIcon::kError, kWalkerTitle);
}

void RunReport::ShowNotFound(const std::string& path) {
    host_.ShowMessageAbout(path, run_texts::NotFoundMessage(path), MessageIcon::kNone, kAppTitle);
    result_.level_ended_early = true;
}

void RunReport::HandleError(const PlatformError& error, std::string& where,
                            const std::string& folder) {
    if (stopped_at_) {
        where = *stopped_at_;
        // Cleared once used, or a later error would be blamed on this file again. The caller's
        // where keeps the path.
        stopped_at_.reset();
    }
    // Before the level's first file the error is its folder's (the list of its subfolders, its
    // files, the folder itself): the message names the folder.
    ShowError(error, where.empty() ? folder : where);
}

// The three listed errors mark the level as ended early and return; any other number ends the
// program, so the default case never returns.
void RunReport::ShowError(const PlatformError& error, const std::string& path) {
    switch (error.number()) {
        case kErrFileNotFound:
            ShowNotFound(path);
            return;
        case kErrFileKept:
            ShowFileMessage(path, error.description());
            return;
        case kErrPathFileAccess:
            ShowFileMessage(path, run_texts::ReadOnlyMediumMessage(path));
            return;
        default:
            EndProgram(error.description(), path);
    }
}

void RunReport::EndProgram(const std::string& description, const std::string& path) {
    // What was renamed before the error stays renamed after a power cut too.
    try {
        // A failed sync is swallowed, so the message about the first error is still shown and the
        // program still ends.
        committer_.changed_folders().SyncAll();
    } catch (const PlatformError&) {
    }
    if (path.empty())
        host_.ShowMessage(description, MessageIcon::kNone, kAppTitle);
    else
        host_.ShowMessageAbout(path, description, MessageIcon::kNone, kAppTitle);
    host_.EndProgram();
    // Should the host's EndProgram return, the exception still keeps control from going back to
    // the caller.
    throw ProgramEnded{};
}

}  // namespace velmora
