// The run's window operations on the main window (RunHost over Qt Widgets).
#pragma once

#include <string>
#include <vector>

#include "run/run_host.h"

namespace velmora {

class FrmMain;

class QtRunHost final : public RunHost {
  public:
    explicit QtRunHost(FrmMain& window) : window_(window) {}

    RunOptions ReadRunOptions() override;
    // Runs the pending events. When the window was closed meanwhile, the program ends here: the
    // run goes no further (ProgramEnded), and no file is being written at a pause.
    void PumpEvents() override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void AppendLog(const std::string& row) override;
    void ShowCurrentFile(const std::string& path) override;
    void ShowFileCount(const std::string& text) override;
    void ShowByteCount(const std::string& text) override;
    void ShowFilesWord(const std::string& text) override;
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

  private:
    FrmMain& window_;
    int pause_count_ = 0;
};

}  // namespace velmora
