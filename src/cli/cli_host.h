// The command line as the window of a run: options as the controls' values, the log rows on
// standard output, the message boxes on standard error ("vlm: PATH: text", the path as the user
// named it), the questions answered in advance or asked on the terminal.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/message_form.h"
#include "log/log_list.h"
#include "run/run_host.h"

namespace velmora::cli {

struct HostSettings {
    RunOptions options;              // the controls' values when the run starts
    std::vector<std::string> names;  // the selected rows of filList
    AnswerPolicy read_only = AnswerPolicy::kNo;
    AnswerPolicy here_only = AnswerPolicy::kYes;
};

class CliHost : public RunHost {
  public:
    CliHost(HostSettings settings, LogList& log);

    // Quiet: the rows go to the log list only, not to standard output.
    void set_quiet(bool quiet) { quiet_ = quiet; }
    // How the user named the run's paths, for the messages about them.
    void set_path_naming(PathNaming naming) { naming_ = std::move(naming); }
    // The texts of the messages name the file at path as shown instead (the standard input's
    // "-").
    void ShowPathAs(std::string path, std::string shown) {
        shown_path_ = std::move(path);
        shown_as_ = std::move(shown);
    }

    // The controller's StopRequested, set again at every pause once Ctrl-C has arrived.
    void AttachStopFlag(std::atomic<bool>* stop_flag) { stop_flag_ = stop_flag; }
    // True once a message box has been shown (its level ended early).
    bool message_shown() const { return message_shown_; }
    // The errno value of the first row that standard output refused (a closed pipe, a full
    // disk), 0 while every row was written. From then on the run stops at its next pause, as
    // at Ctrl-C: rows that reach no one would leave the user without a record of the changes.
    int output_error() const { return output_error_; }

    RunOptions ReadRunOptions() override { return options_; }
    void PumpEvents() override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void ShowMessageAbout(const std::string& path, const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void AppendLog(const std::string& row) override;
    void ShowCurrentFile(const std::string&) override {}
    void ShowFileCount(const std::string&) override {}
    void ShowByteCount(const std::string&) override {}
    void ShowFilesWord(const std::string&) override {}
    void OpenFolder(const std::string& folder) override { open_folder_ = folder; }
    std::vector<std::string> ListSubfolders() override;
    std::vector<std::string> ListFiles() override;
    std::string CurrentFileName() override;
    void SetMaskText(const std::string& text) override { options_.mask = text; }
    std::vector<std::string> SelectedFileNames() override { return names_; }
    void SyncFileList() override {}
    void ShowRunState(RunState) override {}
    void UncheckOption(OptionBox box) override;
    void EndProgram() override;

  private:
    // A message's text for a terminal: LF line ends, the path of ShowPathAs as shown there.
    std::string TerminalText(std::string text) const;

    RunOptions options_;
    std::vector<std::string> names_;
    AnswerPolicy read_only_;
    AnswerPolicy here_only_;
    LogList& log_;
    std::string open_folder_;
    std::atomic<bool>* stop_flag_ = nullptr;
    bool message_shown_ = false;
    int output_error_ = 0;
    bool quiet_ = false;
    std::string shown_path_;
    std::string shown_as_;
    PathNaming naming_;
};

}  // namespace velmora::cli
