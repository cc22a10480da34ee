// The operations a run calls on its window and platform. The window (velmora) and the command
// line (vlm) each provide one; tests provide scripted ones.
//
// Texts given to the host (log rows, messages, titles, labels) are UTF-8: 8-bit texts in them
// have been decoded through Windows-1250, and paths in them read as ShownPath shows them (the
// file system's bytes, with control bytes and bytes outside valid UTF-8 as \xHH). Paths and
// names that the host gives back are the file system's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/run_options.h"

namespace velmora {

enum class Answer { kYes, kNo, kCancel };
enum class MessageIcon { kNone, kQuestion, kWarning, kError, kInformation };
enum class RunState { kIdle, kRunning };
enum class OptionBox { kSubfolder, kTag };

inline constexpr const char* kAppTitle = "Orva. Velmora";
inline constexpr const char* kWalkerTitle = "Orva. - vlm";

class RunHost {
  public:
    virtual ~RunHost() = default;

    virtual RunOptions ReadRunOptions() = 0;
    // Lets pending events run (a host may leave them for a few milliseconds, to the next
    // pause, when it ran them just before) and returns.
    virtual void PumpEvents() = 0;
    // A modal box with Yes, No and Cancel; any other way of closing it is Cancel.
    virtual Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                  const std::string& title) = 0;
    // A modal box with OK; an empty title means the application title.
    virtual void ShowMessage(const std::string& text, MessageIcon icon,
                             const std::string& title) = 0;
    // The same box, for a message about the file or folder at path (the file system's bytes),
    // which the text names too: a host that names the path apart from the text (vlm, on
    // standard error) takes it from here; the window shows the box as ShowMessage does.
    virtual void ShowMessageAbout(const std::string& path, const std::string& text,
                                  MessageIcon icon, const std::string& title) {
        (void)path;
        ShowMessage(text, icon, title);
    }
    // The message about a whole page that the run leaves as it was, after its row in the log: a
    // host that tells such a file by its row may show only the first of a run.
    virtual void ShowPageKept(const std::string& path, const std::string& text, MessageIcon icon,
                              const std::string& title) {
        ShowMessageAbout(path, text, icon, title);
    }
    virtual void AppendLog(const std::string& row) = 0;
    // The current file's path, as ShownPath shows it.
    virtual void ShowCurrentFile(const std::string& path) = 0;
    virtual void ShowFileCount(const std::string& text) = 0;
    virtual void ShowByteCount(const std::string& text) = 0;
    virtual void ShowFilesWord(const std::string& text) = 0;
    // Puts on the screen now what the counters were last given, before work that takes a while
    // (the rewrite of a large file); for a host that may show them a little later.
    virtual void ShowProgressNow() {}
    // How far the walk is in the file set of the folder it is in: the current file is the
    // number-th of total (from 1). Shown beside the counters; it changes no row or counter.
    virtual void ShowFolderProgress(std::size_t number, std::size_t total) {
        (void)number;
        (void)total;
    }
    virtual void OpenFolder(const std::string& folder) = 0;
    // Full paths of the subfolders of the open folder, in the list's order.
    virtual std::vector<std::string> ListSubfolders() = 0;
    // Refreshes the lists from the disk (during a run a host may use what OpenFolder has just
    // read); the names the file list shows, in its order.
    virtual std::vector<std::string> ListFiles() = 0;
    virtual std::string CurrentFileName() = 0;
    virtual void SetMaskText(const std::string& text) = 0;
    virtual std::vector<std::string> SelectedFileNames() = 0;
    virtual void SyncFileList() = 0;
    virtual void ShowRunState(RunState state) = 0;
    virtual void UncheckOption(OptionBox box) = 0;
    // Ends the program. The run logic throws ProgramEnded right after the call, so nothing of
    // the run goes on where a host returns from it: vlm ends once the run has unwound and its
    // levels have removed what they hold.
    virtual void EndProgram() = 0;
};

struct ProgramEnded {};

}  // namespace velmora
