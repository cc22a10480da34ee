// The run's window operations on the main window (RunHost over Qt Widgets).
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "run/run_host.h"

class QCheckBox;
class QLabel;

namespace velmora {

class FrmMain;

// The text of the place in a folder's file set: "datoteka 12 od 40".
std::string FolderProgressText(std::size_t number, std::size_t total);
// That text as the label shows it: on one line where it fits, else on two.
QString FittedProgressText(const QString& text, const QLabel& label);

class QtRunHost final : public RunHost {
  public:
    explicit QtRunHost(FrmMain& window);

    RunOptions ReadRunOptions() override;
    // Runs the pending events, at most once in kEventIntervalNs and always at a run's first
    // pause, after putting the counters' latest values and the waiting rows in their controls.
    // When the window was closed meanwhile, the program ends here: the run goes no further
    // (ProgramEnded), and no file is being written at a pause.
    void PumpEvents() override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    // The first whole page of a run left as it was shows its box, which says that the others are
    // in the log only; the others show none.
    void ShowPageKept(const std::string& path, const std::string& text, MessageIcon icon,
                      const std::string& title) override;
    void AppendLog(const std::string& row) override;
    void ShowCurrentFile(const std::string& path) override;
    void ShowFileCount(const std::string& text) override;
    void ShowByteCount(const std::string& text) override;
    void ShowFilesWord(const std::string& text) override;
    void ShowProgressNow() override;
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

    // Puts every counter value and log row given so far in its control now; the next pass over
    // the events paints them.
    void ShowPending();

    // A pause runs the pending events, and so paints the window, at most once in this time:
    // about a 60 Hz frame. A counter's value given while a run goes waits for the next pause
    // that runs them (or for a box, a large file or the end of the run), so that it is on the
    // screen a frame after it was given at the latest, at a pause.
    static constexpr qint64 kEventIntervalNs = 16'000'000;
    static constexpr qint64 kRepaintIntervalNs = kEventIntervalNs;

  private:
    enum Counter { kCurrentFile, kFileCount, kByteCount, kFilesWord, kFolderProgress };
    static constexpr int kCounterCount = kFolderProgress + 1;

    // A counter's latest value, which may not be in its label yet.
    struct CounterShow {
        std::string pending;
        bool has_pending = false;
    };

    void SetCounter(Counter counter, const std::string& text);
    // Puts a counter's pending value in its label; the label's place on the face before and
    // after, which it paints at the next pass over the events (empty when nothing was pending).
    QRect ShowCounter(Counter counter);
    // Every pending value in its label; where the labels changed, on the face.
    QRegion ShowPendingCounters();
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
    bool page_kept_shown_ = false;       // the run has shown the box of a whole page kept
    std::optional<RunOptions> options_;  // the settings as read last, while running
    QStringList log_rows_;               // rows given while running, not yet in the log list
    QElapsedTimer clock_;
    qint64 events_at_ = -kEventIntervalNs;  // clock_ time of the last pause that ran events
    CounterShow counters_[kCounterCount];
    // The option boxes that the check run going now has unticked; ticked again at its end.
    std::vector<QCheckBox*> ticked_before_check_;
};

}  // namespace velmora
