// The modal boxes and the end of the program, behind one interface so that the tests can record
// and answer them instead of a person.
#pragma once

#include <optional>
#include <string>

#include "run/run_host.h"

class QWidget;

namespace velmora {

class DialogSeam {
  public:
    virtual ~DialogSeam() = default;
    // Texts are UTF-8 with CR LF line ends; the title is never empty here. Enter gives the
    // default answer.
    virtual Answer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                  const std::string& title, Answer default_answer) = 0;
    virtual void ShowMessage(const std::string& text, MessageIcon icon,
                             const std::string& title) = 0;
    // The same box over another of the program's windows (centred on it), for a box that window
    // raises itself.
    virtual void ShowMessageOver(QWidget* owner, const std::string& text, MessageIcon icon,
                                 const std::string& title) {
        (void)owner;
        ShowMessage(text, icon, title);
    }
    // The desktop's folder picker, opened at the folder; the folder chosen (file-system bytes),
    // or nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& start,
                                                    const std::string& title) = 0;
    // Leaves the program's event loop with the exit code.
    virtual void QuitProgram(int exit_code) = 0;
};

// The title a box shows: the application title when none is given.
std::string BoxTitle(const std::string& title);

// Real message boxes, modal over the given window.
class QtDialogs final : public DialogSeam {
  public:
    explicit QtDialogs(QWidget* owner) : owner_(owner) {}
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon, const std::string& title,
                          Answer default_answer) override;
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void ShowMessageOver(QWidget* owner, const std::string& text, MessageIcon icon,
                         const std::string& title) override;
    std::optional<std::string> ChooseFolder(const std::string& start,
                                            const std::string& title) override;
    void QuitProgram(int exit_code) override;

  private:
    QWidget* owner_;
};

}  // namespace velmora
