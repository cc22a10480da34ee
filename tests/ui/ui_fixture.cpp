/*
 * Stands in for the program's modal boxes and opens real main windows for tests to drive. The
 * recording seam notes each box or folder request and answers from values the test has set
 * beforehand, so no box waits for a person. The window helpers run the start-up sequence against
 * that seam, which the window holds by pointer, so the seam must outlive it. The remaining helpers
 * read back what a user would see or hear, or imitate what a user would do.
 */
#include "ui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <iterator>

#include "ui/frm_log.h"

namespace velmora::testing {

Answer RecordingSeam::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                     const std::string& title, Answer default_answer) {
    // Runs before the box is recorded and before an answer is taken, so the callback sees only
    // earlier boxes and can still queue the answer to this question.
    if (on_box)
        on_box();
    boxes.push_back({true, text, icon, title, nullptr, default_answer});
    // The default answer is only recorded, never returned: with one answer queued, a second
    // question gets Cancel.
    if (answers.empty())
        return Answer::kCancel;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingSeam::ShowMessage(const std::string& text, MessageIcon icon,
                                const std::string& title) {
    if (on_box)
        on_box();
    boxes.push_back({false, text, icon, title});
}

void RecordingSeam::ShowMessageOver(QWidget* owner, const std::string& text, MessageIcon icon,
                                    const std::string& title) {
    ShowMessage(text, icon, title);
    // Boxes raised from the callback are recorded before this one, so the last entry is still the
    // right one to give the owner.
    boxes.back().owner = owner;
}

std::optional<std::string> RecordingSeam::ChooseFolder(const std::string& start,
                                                       const std::string& title) {
    (void)title;
    picker_starts.push_back(start);
    return picked_folder;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<FrmMain> OpenMainWindow(RecordingSeam& seam, bool* loaded) {
    auto window = std::make_unique<FrmMain>(&seam);
    const bool ok = window->Load();
    // A failed load still returns the window; only this flag tells.
    if (loaded != nullptr)
        *loaded = ok;
    return window;
}

std::unique_ptr<FrmMain> OpenShownMainWindow(RecordingSeam& seam) {
    std::unique_ptr<FrmMain> window = OpenMainWindow(seam);
    // Cleared before showing, so boxes raised from here on stay recorded.
    seam.boxes.clear();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    QApplication::setActiveWindow(window.get());
    return window;
}

std::vector<std::string> LogRows(FrmMain& window) {
    std::vector<std::string> rows;
    for (const LogRow& row : window.log_window().Rows())
        rows.push_back(row.text);
    return rows;
}

void PickItem(QComboBox* selector, const QString& text) {
    const int index = selector->findText(text);
    if (index < 0)
        return;
    selector->setCurrentIndex(index);
    // Qt sends this signal only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand.
    emit selector->activated(index);
}

QString AccessibleText(QWidget* control, QAccessible::Text which) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face == nullptr ? QString() : face->text(which);
}

QString ShownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Open" gives "Open", "A && B" gives "A & B", and a lone "&" at the end stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;  // "&&" is one "&"
        shown += caption[i];
    }
    return shown;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace velmora::testing

namespace velmora::testing {

QPalette DarkPalette() {
    QPalette palette(QColor(53, 53, 53), QColor(53, 53, 53));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(35, 35, 35));
    palette.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    palette.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(42, 130, 218));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, QColor(35, 35, 35));
    // Must follow the calls above: setting a role without a group covers the disabled group too
    // and would overwrite this grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return palette;
}

}  // namespace velmora::testing
