// The window from the keyboard: every access key unique in every state, and each one pressed
// with Alt, idle and during a run, as a person presses it; Tab in the reading order; Enter at
// a question.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <map>

#include "run/run_controller.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// A page that a run with the defaults changes: its declaration and its letter.
const std::string kPage = "<meta content=\"text/html; charset=windows-1250\">\xC8";

// The access keys that the shown controls of a window carry, each with the names of the
// controls that carry it.
std::map<int, QStringList> AccessKeys(QWidget* window) {
    std::map<int, QStringList> keys;
    const auto add = [&](QWidget* control, const QString& caption) {
        if (!control->isVisibleTo(window))
            return;
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            keys[key[0].toCombined()].append(control->objectName());
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        add(button, button->text());
    for (QGroupBox* frame : window->findChildren<QGroupBox*>())
        add(frame, frame->title());
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr)
            add(label, label->text());
    }
    return keys;
}

// Fails for a key that two shown controls carry.
void VerifyUniqueAccessKeys(QWidget* window, const char* state) {
    const std::map<int, QStringList> keys = AccessKeys(window);
    QVERIFY2(keys.size() >= 3, state);
    for (const auto& [key, controls] : keys) {
        QVERIFY2(controls.size() == 1,
                 qPrintable(QString::fromUtf8(state) + ": " +
                            QKeySequence(key).toString(QKeySequence::PortableText) + " " +
                            controls.join(", ")));
    }
}

bool AnyButtonDown(const QWidget& window) {
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isDown())
            return true;
    }
    return false;
}

// Alt and the letter on the control that has the focus. A button that the key presses goes
// down and is clicked when it comes up again, in its own time: that is waited for.
void PressAccessKey(FrmMain& window, char letter) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = &window;
    QTest::keyClick(target, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
    QVERIFY(QTest::qWaitFor([&window] { return !AnyButtonDown(window); }, 60000));
}

enum Effect {
    kToggles,   // the box named in the row changes its tick
    kRuns,      // a run (idle)
    kChecks,    // a check run (idle)
    kShowsLog,  // the log window
    kEnds,      // the program ends (idle)
    kStops,     // the run stops before its first file
    kNothing,   // no control takes the key (idle)
};

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void accessKeysAreUniqueInEveryState_data();
    void accessKeysAreUniqueInEveryState();
    void eachAccessKeyActs_data();
    void eachAccessKeyActs();
    void tabFollowsTheReadingOrder_data();
    void tabFollowsTheReadingOrder();
    void enterAtAQuestionGivesTheSafeAnswer_data();
    void enterAtAQuestionGivesTheSafeAnswer();

  private:
    bool PagesChanged() const {
        return ReadBytes(dir_->Path("a.htm")) != kPage && ReadBytes(dir_->Path("b.htm")) != kPage;
    }
    bool PagesUntouched() const {
        return ReadBytes(dir_->Path("a.htm")) == kPage && ReadBytes(dir_->Path("b.htm")) == kPage;
    }
    bool LogHas(const std::string& row) {
        const std::vector<std::string> rows = LogRows(*window_);
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }

    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

void KeysTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    dir_->Write("a.htm", kPage);
    dir_->Write("b.htm", kPage);
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenShownMainWindow(*seam_);
    QVERIFY(window_ != nullptr);
}

void KeysTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
}

void KeysTest::accessKeysAreUniqueInEveryState_data() {
    QTest::addColumn<bool>("tag_mode");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("run");  // 0 idle, 1 during a run, 2 during a check run
    QTest::newRow("idle") << false << true << true << 0;
    QTest::newRow("idle, tag mode") << true << true << true << 0;
    QTest::newRow("idle, letters off") << false << false << true << 0;
    QTest::newRow("idle, search off") << false << true << false << 0;
    QTest::newRow("running") << false << true << true << 1;
    QTest::newRow("running, tag mode") << true << true << true << 1;
    QTest::newRow("check run") << false << true << true << 2;
}

void KeysTest::accessKeysAreUniqueInEveryState() {
    QFETCH(bool, tag_mode);
    QFETCH(bool, letters);
    QFETCH(bool, search);
    QFETCH(int, run);
    const FrmMain::Controls& ui = window_->ui();
    ui.chkTag->setChecked(tag_mode);
    ui.chkCPhide->setChecked(letters);
    ui.chkSRhide->setChecked(search);
    if (run == 0) {
        VerifyUniqueAccessKeys(window_.get(), QTest::currentDataTag());
    } else {
        bool looked = false;
        QMetaObject::invokeMethod(
            window_.get(),
            [&] {
                QVERIFY(window_->controller().running());
                looked = true;
                VerifyUniqueAccessKeys(window_.get(), QTest::currentDataTag());
            },
            Qt::QueuedConnection);
        if (run == 1)
            window_->ChangeClicked();
        else
            window_->CheckClicked();
        QVERIFY(looked);
    }
    VerifyUniqueAccessKeys(&window_->log_window(), "log window");
}

void KeysTest::eachAccessKeyActs_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<bool>("running");  // pressed at the run's first pause
    QTest::addColumn<bool>("tag_mode");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("box");  // for kToggles

    QTest::newRow("idle K subfolders") << 'K' << false << false << int(kToggles) << "chkSubfolder";
    QTest::newRow("idle C whole page") << 'C' << false << false << int(kToggles) << "chkWholePage";
    QTest::newRow("idle O backups") << 'O' << false << false << int(kToggles) << "chkBackup";
    QTest::newRow("idle T table check")
        << 'T' << false << false << int(kToggles) << "chkTableCheck";
    QTest::newRow("idle R case") << 'R' << false << false << int(kToggles) << "chkCase";
    QTest::newRow("idle H tag mode") << 'H' << false << false << int(kToggles) << "chkTag";
    QTest::newRow("idle P run") << 'P' << false << false << int(kRuns) << QString();
    QTest::newRow("idle U run in tag mode") << 'U' << false << true << int(kRuns) << QString();
    QTest::newRow("idle V check run") << 'V' << false << false << int(kChecks) << QString();
    QTest::newRow("idle L log") << 'L' << false << false << int(kShowsLog) << QString();
    QTest::newRow("idle Z exit") << 'Z' << false << false << int(kEnds) << QString();
    QTest::newRow("idle S nothing") << 'S' << false << false << int(kNothing) << QString();

    QTest::newRow("run S stop") << 'S' << true << false << int(kStops) << QString();
    QTest::newRow("run K subfolders") << 'K' << true << false << int(kToggles) << "chkSubfolder";
    QTest::newRow("run C whole page") << 'C' << true << false << int(kToggles) << "chkWholePage";
    QTest::newRow("run R case") << 'R' << true << false << int(kToggles) << "chkCase";
    QTest::newRow("run H tag mode") << 'H' << true << false << int(kToggles) << "chkTag";
    QTest::newRow("run L log") << 'L' << true << false << int(kShowsLog) << QString();
    // The keys of the controls a run disables reach no control: any key stops a run.
    QTest::newRow("run P disabled") << 'P' << true << false << int(kStops) << QString();
    QTest::newRow("run U disabled") << 'U' << true << true << int(kStops) << QString();
    QTest::newRow("run V disabled") << 'V' << true << false << int(kStops) << QString();
    QTest::newRow("run O disabled") << 'O' << true << false << int(kStops) << QString();
    QTest::newRow("run T disabled") << 'T' << true << false << int(kStops) << QString();
    QTest::newRow("run Z no control") << 'Z' << true << false << int(kStops) << QString();
}

void KeysTest::eachAccessKeyActs() {
    QFETCH(char, letter);
    QFETCH(bool, running);
    QFETCH(bool, tag_mode);
    QFETCH(int, effect);
    QFETCH(QString, box);
    const FrmMain::Controls& ui = window_->ui();
    ui.chkTag->setChecked(tag_mode);
    auto* toggled = box.isEmpty() ? nullptr : window_->findChild<QCheckBox*>(box);
    QVERIFY(box.isEmpty() || toggled != nullptr);
    bool ticked_before = toggled != nullptr && toggled->isChecked();
    bool ticked_after = ticked_before;
    const std::size_t rows_before = LogRows(*window_).size();

    if (running) {
        bool pressed = false;
        QMetaObject::invokeMethod(
            window_.get(),
            [&] {
                pressed = true;
                if (toggled != nullptr)
                    ticked_before = toggled->isChecked();
                PressAccessKey(*window_, letter);
                if (toggled != nullptr)
                    ticked_after = toggled->isChecked();
                QVERIFY(window_->controller().running());  // no second run, no end
            },
            Qt::QueuedConnection);
        window_->ChangeClicked();
        QVERIFY(pressed);
        QVERIFY(!window_->controller().running());
        QVERIFY(seam_->quits.empty());
        if (effect == kStops) {
            QVERIFY(PagesUntouched());
        } else {
            QVERIFY(PagesChanged());  // the run went on to its last file
        }
    } else {
        PressAccessKey(*window_, letter);
        if (toggled != nullptr)
            ticked_after = toggled->isChecked();
        QVERIFY(!window_->controller().running());
    }

    switch (effect) {
        case kToggles:
            QCOMPARE(ticked_after, !ticked_before);
            break;
        case kRuns:
            QVERIFY(PagesChanged());
            QVERIFY(LogRows(*window_).size() > rows_before);
            break;
        case kChecks:
            QVERIFY(PagesUntouched());
            QVERIFY(LogHas("PROVJERA: ništa nije zapisano"));
            break;
        case kShowsLog:
            QVERIFY(window_->log_window().isVisible());
            break;
        case kEnds:
            QCOMPARE(seam_->quits, std::vector<int>{0});
            break;
        case kStops:
            QVERIFY(LogHas("UKUPNO: 0 datoteka = 0 Byte"));
            break;
        case kNothing:
            QVERIFY(PagesUntouched());
            QCOMPARE(LogRows(*window_).size(), rows_before);
            QVERIFY(seam_->quits.empty());
            QVERIFY(!window_->log_window().isVisible());
            for (QCheckBox* other : window_->findChildren<QCheckBox*>())
                QVERIFY2(other->isChecked() == (other == ui.chkCPhide || other == ui.chkSRhide ||
                                                other == ui.chkTableCheck),
                         qPrintable(other->objectName()));
            break;
    }
}

namespace {

// The window's own control that holds the focus (a combo box for its line, say).
QString FocusedControl(const FrmMain& window) {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == &window)
            break;
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            return widget->objectName();
    }
    return QString();
}

// The controls that Tab (or Shift+Tab) reaches from the focused one on, until it is back.
QStringList TabChain(FrmMain& window, Qt::Key key) {
    QStringList chain{FocusedControl(window)};
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        const QString now = FocusedControl(window);
        if (now == chain.front())
            break;
        chain.append(now);
    }
    return chain;
}

}  // namespace

void KeysTest::tabFollowsTheReadingOrder_data() {
    const QStringList all = {
        "drvList",   "cmdFolder",  "dirList",       "cmbMaska",     "filList",   "chkSubfolder",
        "chkCPhide", "cmbOldCP",   "cmbNewCP",      "chkWholePage", "cmdChange", "cmdCheck",
        "cmdExit",   "chkBackup",  "chkTableCheck", "imgOrva",      "cmdLog",    "chkSRhide",
        "txtSearch", "txtReplace", "chkCase",       "chkTag",
    };
    const auto without = [&all](const QStringList& left_out) {
        QStringList chain = all;
        for (const QString& name : left_out)
            chain.removeAll(name);
        return chain;
    };
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("normal") << "normal" << all;
    // The warning covers the text boxes; the case box and the frame's switch are hidden.
    QTest::newRow("tag mode") << "tag"
                              << without({"txtSearch", "txtReplace", "chkCase", "chkSRhide"});
    QTest::newRow("letters off") << "letters off"
                                 << without({"cmbOldCP", "cmbNewCP", "chkWholePage"});
    QTest::newRow("search off") << "search off" << without({"txtSearch", "txtReplace", "chkCase"});
}

void KeysTest::tabFollowsTheReadingOrder() {
    QFETCH(QString, state);
    QFETCH(QStringList, chain);
    const FrmMain::Controls& ui = window_->ui();
    const Qt::FocusPolicy box_policy = ui.txtSearch->focusPolicy();
    if (state == "tag") {
        ui.txtSearch->setFocus(Qt::TabFocusReason);
        ui.chkTag->setChecked(true);
        QCOMPARE(FocusedControl(*window_), QString("chkTag"));  // not the covered box
    }
    ui.chkCPhide->setChecked(state != "letters off");
    ui.chkSRhide->setChecked(state != "search off");
    ui.drvList->setFocus(Qt::TabFocusReason);
    QCOMPARE(TabChain(*window_, Qt::Key_Tab), chain);
    QStringList backwards(chain.rbegin(), chain.rend());
    backwards.prepend(backwards.takeLast());
    QCOMPARE(TabChain(*window_, Qt::Key_Backtab), backwards);

    // Out of tag mode the boxes are reached again.
    ui.chkTag->setChecked(false);
    QCOMPARE(ui.txtSearch->focusPolicy(), box_policy);
    QCOMPARE(ui.txtReplace->focusPolicy(), box_policy);
}

namespace {

// Real question boxes, each answered by Enter on the control that has the focus in it, as a
// person answers them; the other boxes are only recorded.
class EnterAnsweringSeam final : public DialogSeam {
  public:
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon, const std::string& title,
                          Answer default_answer) override {
        ++questions;
        // Runs once the box waits for its answer.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box != nullptr);
                QWidget* focused = box->focusWidget();
                QTest::keyClick(focused != nullptr ? focused : box, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        return real_.AskYesNoCancel(text, icon, title, default_answer);
    }
    void ShowMessage(const std::string& text, MessageIcon, const std::string&) override {
        messages.push_back(text);
    }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void QuitProgram(int) override {}

    int questions = 0;
    std::vector<std::string> messages;

  private:
    QtDialogs real_{nullptr};
};

}  // namespace

void KeysTest::enterAtAQuestionGivesTheSafeAnswer_data() {
    QTest::addColumn<bool>("read_only");  // else several files with all subfolders
    // Yes would take the file's protection away.
    QTest::newRow("read-only file: Ne") << true;
    // Yes keeps the run in the start folder, as the question recommends.
    QTest::newRow("several files with subfolders: Da") << false;
}

void KeysTest::enterAtAQuestionGivesTheSafeAnswer() {
    QFETCH(bool, read_only);
    window_.reset();
    const std::string inner = dir_->Write("sub/a.htm", kPage);
    if (read_only)
        dir_->SetReadOnly("b.htm", true);
    EnterAnsweringSeam seam;
    window_ = std::make_unique<FrmMain>(&seam);
    QVERIFY(window_->Load());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const FrmMain::Controls& ui = window_->ui();
    if (!read_only) {
        ui.filList->selectAll();
        ui.chkSubfolder->setChecked(true);
    }
    window_->ChangeClicked();

    QCOMPARE(seam.questions, 1);
    QVERIFY(ReadBytes(dir_->Path("a.htm")) != kPage);
    QCOMPARE(ReadBytes(inner), kPage);  // the start folder only
    if (read_only) {
        QCOMPARE(ReadBytes(dir_->Path("b.htm")), kPage);
        QVERIFY(dir_->IsReadOnly("b.htm"));
        QVERIFY(LogHas(dir_->Path("b.htm") + " - (Read-only)"));
    } else {
        QVERIFY(ReadBytes(dir_->Path("b.htm")) != kPage);
        QVERIFY(!ui.chkSubfolder->isChecked());
    }
    window_.reset();
}

QTEST_MAIN(KeysTest)
#include "keys_test.moc"
