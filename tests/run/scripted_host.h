// A RunHost for the tests: the window's options as plain values, answers given in order,
// actions at chosen pauses, and a record of every call.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run/run_controller.h"
#include "run/run_host.h"

namespace velmora::testing {

struct Shown {
    std::string text;
    MessageIcon icon;
    std::string title;
};

class ScriptedHost : public RunHost {
  public:
    // What the window shows and the user has chosen.
    RunOptions options;
    std::vector<std::string> selected;  // SelectedFileNames
    std::string current_file_name;      // CurrentFileName
    std::deque<Answer> answers;         // AskYesNoCancel, in order (none left: Cancel)
    // Actions run inside the n-th PumpEvents (counted from 1), as a user would act at a pause.
    std::map<int, std::function<void()>> at_pause;
    // Actions run inside the n-th ReadRunOptions (counted from 1), before it answers.
    std::map<int, std::function<void()>> at_option_read;
    // Called at the start of the listing operations; may throw to simulate a failing list.
    std::function<void()> before_list_subfolders;
    std::function<void()> before_list_files;
    RunController* controller = nullptr;

    void StopAtPause(int n);

    // The record.
    std::vector<std::string> calls;  // every call, with its argument: "OpenFolder /x", ...
    std::vector<std::string> log;    // AppendLog rows
    std::vector<Shown> questions;
    std::vector<Shown> messages;
    // The path each of messages is about (ShowMessageAbout), empty for ShowMessage.
    std::vector<std::string> message_paths;
    std::vector<std::string> opened;       // OpenFolder arguments
    std::vector<std::string> shown_files;  // ShowCurrentFile arguments
    std::vector<std::string> file_counts;  // ShowFileCount texts
    std::vector<std::string> byte_counts;  // ShowByteCount texts
    std::vector<std::string> files_words;  // ShowFilesWord texts
    std::vector<std::string> mask_texts;   // SetMaskText texts
    std::vector<RunState> run_states;
    int pumps = 0;
    int option_reads = 0;
    bool program_ended = false;
    std::string open_folder;

    // The rows after the header: the per-file rows, in order.
    std::vector<std::string> FileRows() const;
    int CallCount(const std::string& prefix) const;

    RunOptions ReadRunOptions() override;
    void PumpEvents() override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    // Recorded as ShowMessage, with its path.
    void ShowMessageAbout(const std::string& path, const std::string& text, MessageIcon icon,
                          const std::string& title) override;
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
};

}  // namespace velmora::testing
