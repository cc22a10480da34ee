// The run's window operations on the main window (RunHost over Qt Widgets).
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "run/run_host.h"

namespace velmora {

class FrmMain;

// The text of the place in a folder's file set: "datoteka 12 od 40".
std::string FolderProgressText(std::size_t number, std::size_t total);

class QtRunHost final : public RunHost {
  public:
    explicit QtRunHost(FrmMain& window);

    RunOptions ReadRunOptions() override;
    // Runs the pending events, at most once in kEventIntervalNs and always at a run's first
    // pause. When the window was closed meanwhile, the program ends here: the run goes no
    // further (ProgramEnded), and no file is being written at a pause.
    void PumpEvents() override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void AppendLog(const std::string& row) override;
    void ShowCurrentFile(const std::string& path) override;
    void ShowFileCount(const std::string& text) override;
    void ShowByteCount(const std::string& text) override;
    void ShowFilesWord(const std::string& text) override;
    void ShowProgressNow() override { ShowPendingCounters(); }
    void ShowFolderProgress(std::size_t number, std::size_t total) override;
    void OpenFolder(const std::string& folder) override;
    std::vector<std::string> ListSubfolders() override;
    std::vector<std::string> ListFiles() override;
    std::string CurrentFileName() override;
    void SetMaskText(const std::string& text) override;
    std::vector<std::string> SelectedFileNames() override;
    void SyncFileList() override;
    void ShowRunState(RunState state) override;
    void UncheckOption(OptionBox box) override;
    void EndProgram() override;

    // How many times PumpEvents ran (the run's pauses).
    int pause_count() const { return pause_count_; }

    // Puts every counter value and log row given so far on the screen now.
    void ShowPending();

    // A counter repaints at most once in this time; a value given sooner waits for the next
    // host call after it (at the latest the next pause) or for a box or the end of the run.
    static constexpr qint64 kRepaintIntervalNs = 16'000'000;  // about a 60 Hz frame
    // A pause runs the pending events at most once in this time.
    static constexpr qint64 kEventIntervalNs = 4'000'000;

  private:
    enum Counter { kCurrentFile, kFileCount, kByteCount, kFilesWord, kFolderProgress };
    static constexpr int kCounterCount = kFolderProgress + 1;

    // A counter's latest value, which may not be on the screen yet.
    struct CounterShow {
        std::string pending;
        bool has_pending = false;
        qint64 shown_at = -kRepaintIntervalNs;  // clock_ time of the last repaint
    };

    void SetCounter(Counter counter, const std::string& text);
    void ShowCounter(Counter counter);
    void ShowDueCounters();
    void ShowPendingCounters();
    void ShowPendingLog();
    void AfterBox();

    // Any call but a listing or a pure read may change the lists or the disk.
    void ForgetListing() { subfolders_read_ = files_read_ = false; }

    FrmMain& window_;
    int pause_count_ = 0;
    // dirList and filList hold what the disk held for the open folder a moment ago, and nothing
    // since can have changed that.
    bool subfolders_read_ = false;
    bool files_read_ = false;
    bool running_ = false;               // between ShowRunState(kRunning) and ShowRunState(kIdle)
    std::optional<RunOptions> options_;  // the settings as read last, while running
    QStringList log_rows_;               // rows given while running, not yet in the log list
    QElapsedTimer clock_;
    qint64 events_at_ = -kEventIntervalNs;  // clock_ time of the last pause that ran events
    CounterShow counters_[kCounterCount];
};

}  // namespace velmora
