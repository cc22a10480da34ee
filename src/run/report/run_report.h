// The run's report: the only code of a walk that shows anything or asks the user, through the
// host. The rows of the files before come first: every row, message and question of a file's
// turn is shown once the files waiting for their renames are in place with their rows (the
// committer drained), one rule kept here for every stage. It is the committer's sink too: what
// each renamed file came to is shown as the committer hands it over. Two kinds of call show
// without a drain, as they always have: the plan check's refusal, and the messages of the error
// trap (whose work has drained already, or failed while it drained).
#pragma once

#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "base/platform_error.h"
#include "run/commit/committer.h"
#include "run/report/counters.h"
#include "run/run_host.h"
#include "run/run_result.h"

namespace velmora {

class RunReport : private CommitSink {
  public:
    RunReport(RunHost& host, Counters& counters, RunResult& result,
              std::atomic<bool>& stop_requested, Committer& committer);
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    Counters& counters() { return counters_; }
    // Where the committer hands what each file came to.
    CommitSink& sink() { return *this; }
    bool stop_requested() const { return stop_requested_; }

    // Lets pending events run; true when the run has been asked to stop, once the files done
    // before the stop are put in place.
    bool Pause();
    // The files waiting for their renames put in place, each with its row.
    void Drain();

    // After the rows of the files before: a row of the log.
    void Row(const std::string& row);
    // A file or folder the level left as it was, for a reason of its own: its message (the
    // walker's title), and the level goes on, ended early.
    void FileMessage(const std::string& path, const std::string& text);
    // A file left behind that the run could not remove: its message, and nothing else changes.
    void LeftoverMessage(const std::string& path, const std::string& text);
    // The message about a whole page left as it was, after its row (RunHost::ShowPageKept); the
    // level goes on, ended early.
    void PageKeptMessage(const std::string& path, const std::string& text);
    Answer Ask(const std::string& text, MessageIcon icon, const std::string& title);
    // The level ends early without a message (Cancel answered).
    void EndLevelEarly() { result_.level_ended_early = true; }
    // The plan check refused the pair of tables: its message, once, and the run stops (the
    // walk then ends with its totals). Shown without a drain.
    void Refusal(const std::string& text);

    // Where the walk is: nothing waits for these.
    void ShowCurrentFile(const std::string& text) { host_.ShowCurrentFile(text); }
    void ShowFolderProgress(std::size_t number, std::size_t total) {
        host_.ShowFolderProgress(number, total);
    }
    void ShowProgressNow() { host_.ShowProgressNow(); }

    // Runs work under a level's error trap: 53, 75 and a kept file end the level with their
    // message, about the file at `where` (or the level's folder before its first file; a batch
    // that stopped at a file names it in `where`); any other error ends the program.
    template <typename Work>
    void Trapped(std::string& where, const std::string& folder, Work&& work) {
        try {
            work();
        } catch (const PlatformError& error) {
            HandleError(error, where, folder);
        } catch (const std::bad_alloc&) {
            EndProgram("Nema dovoljno memorije");
        } catch (const std::exception& error) {
            EndProgram(error.what());
        }
    }

  private:
    // The committer's sink.
    void Settled(const WaitingRewrite& file, const RenameOutcome& outcome) override;
    void Stopped(const WaitingRewrite& file, const RenameOutcome& outcome,
                 long long not_written) override;
    void NotDropped(const std::string& temporary, int error) override;
    void StoppedAt(const WaitingRewrite& file) override;
    void LevelEndedAt(const WaitingRewrite& file, const RenameOutcome& outcome) override;
    void NeverReached(const WaitingRewrite& file) override;

    void ShowFileMessage(const std::string& path, const std::string& text);
    void ShowLeftover(const std::string& path, const std::string& text);
    void ShowNotFound(const std::string& path);
    void HandleError(const PlatformError& error, std::string& where, const std::string& folder);
    // 53, 75 and a kept file: their message about path, and the level ends; any other error
    // ends the program.
    void ShowError(const PlatformError& error, const std::string& path);
    // The message names path when it is about one.
    [[noreturn]] void EndProgram(const std::string& description, const std::string& path = {});

    RunHost& host_;
    Counters& counters_;
    RunResult& result_;
    std::atomic<bool>& stop_requested_;
    Committer& committer_;
    std::optional<std::string> stopped_at_;  // the path of the file that stopped its batch
};

}  // namespace velmora
