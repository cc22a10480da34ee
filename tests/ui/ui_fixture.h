// What the window tests share: a seam that records and answers the modal boxes, a scratch
// folder that is the current directory while a test runs, and file helpers.
#pragma once

#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog_seam.h"
#include "ui/frm_main.h"

namespace velmora::testing {

struct RecordedBox {
    bool question = false;  // AskYesNoCancel; otherwise ShowMessage
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
    std::string title;
};

class RecordingSeam final : public DialogSeam {
  public:
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                          const std::string& title) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void QuitProgram(int exit_code) override { quits.push_back(exit_code); }

    std::vector<RecordedBox> boxes;
    std::vector<int> quits;
    // Runs as each box opens, while the window waits for its answer.
    std::function<void()> on_box;
    // Answers for the questions, in order; Cancel once they run out.
    std::deque<Answer> answers;
};

// A fresh folder, the current directory from construction to destruction.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool valid() const { return valid_; }
    // The folder's path as the program sees it (the current directory).
    const std::string& path() const { return path_; }
    // Writes the bytes to the relative path (folders created) and gives the full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string MakeFolder(const std::string& relative) const;

  private:
    QTemporaryDir dir_;
    std::filesystem::path previous_;
    std::string path_;
    bool valid_ = false;
};

std::string ReadBytes(const std::string& path);

// A main window opened in the current directory with the seam, start-up sequence run.
std::unique_ptr<FrmMain> OpenMainWindow(RecordingSeam& seam, bool* loaded = nullptr);

// The rows of the log list, as UTF-8.
std::vector<std::string> LogRows(FrmMain& window);

// A user's choice of an item in a selector (the item's text).
void PickItem(class QComboBox* selector, const QString& text);

std::string Utf8(const class QString& text);

}  // namespace velmora::testing
