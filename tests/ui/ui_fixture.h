// What the window tests share: a seam that records and answers the modal boxes, and file
// helpers. A test's folder is a TempTree that it enters as the current directory.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>

#include "support/temp_tree.h"
#include "ui/dialog_seam.h"
#include "ui/frm_main.h"

namespace velmora::testing {

struct RecordedBox {
    bool question = false;  // AskYesNoCancel; otherwise ShowMessage
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
    std::string title;
    QWidget* owner = nullptr;  // the window a box was raised over, when one was named
    Answer default_answer = Answer::kCancel;  // a question's: what Enter gives
};

class RecordingSeam final : public DialogSeam {
  public:
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon, const std::string& title,
                          Answer default_answer) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void ShowMessageOver(QWidget* owner, const std::string& text, MessageIcon icon,
                         const std::string& title) override;
    std::optional<std::string> ChooseFolder(const std::string& start,
                                            const std::string& title) override;
    void QuitProgram(int exit_code) override { quits.push_back(exit_code); }

    std::vector<RecordedBox> boxes;
    std::vector<int> quits;
    // Runs as each box opens, while the window waits for its answer.
    std::function<void()> on_box;
    // Answers for the questions, in order; Cancel once they run out.
    std::deque<Answer> answers;
    // The folder picker: where it opened, and the folder it gives (nothing: cancelled).
    std::vector<std::string> picker_starts;
    std::optional<std::string> picked_folder;
};

std::string ReadBytes(const std::string& path);

// A main window opened in the current directory with the seam, start-up sequence run.
std::unique_ptr<FrmMain> OpenMainWindow(RecordingSeam& seam, bool* loaded = nullptr);

// The same window shown on the screen and made the active one, as a person meets it, with the
// boxes of its start-up forgotten; null when the platform did not show it.
std::unique_ptr<FrmMain> OpenShownMainWindow(RecordingSeam& seam);

// The rows of the log list, as UTF-8.
std::vector<std::string> LogRows(FrmMain& window);

// A user's choice of an item in a selector (the item's text).
void PickItem(class QComboBox* selector, const QString& text);

std::string Utf8(const class QString& text);

// What a screen reader reads of the control: its name, value or description.
QString AccessibleText(class QWidget* control, QAccessible::Text which);

// A caption as it reads, without the access key's "&".
QString ShownCaption(const QString& caption);

// A dark desktop palette, as dark themes give it (the Fusion style's usual dark colours).
class QPalette DarkPalette();

}  // namespace velmora::testing
