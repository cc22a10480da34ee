// Whole runs from cmdChange on a scratch folder: the files, the counters, the log rows and the
// end state; stopping by cmdExit, by a key and by closing the window; ending when idle; names
// with control bytes or bytes outside UTF-8, and a tree deeper than the longest path.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "run/run_controller.h"
#include "support/deep_tree.h"
#include "support/published_tables.h"
#include "text/whole_page.h"
#include "ui/dir_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/path_label.h"
#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

const std::string kRule(36, '-');

// A page in Windows-1250 with its charset declaration and the letters Č š Š ž.
std::string Page(const std::string& body) {
    return "<html><head><meta content=\"text/html; charset=windows-1250\"></head><body>" + body +
           "</body></html>";
}
const std::string kBodyA =
    "\xC8"
    "a\x9A"
    "a \x8A\x9E";
const std::string kBodyB = "b\xE8";

// The same page after the run with the defaults: ISO 8859-2, declared as such, then CR LF.
std::string ConvertedPage(const std::string& iso_body) {
    return "<html><head><meta content=\"text/html; charset=ISO-8859-2\"></head><body>" + iso_body +
           "</body></html>\r\n";
}
const std::string kIsoBodyA =
    "\xC8"
    "a\xB9"
    "a \xA9\xBE";
const std::string kIsoBodyB = "b\xE8";

// What the user sees of every control of the window: ticks, texts, enabled and shown states.
QStringList ControlStates(const FrmMain& window) {
    QStringList states;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith("qt_"))
            continue;
        QString state = name + (control->isEnabled() ? " enabled" : " disabled") +
                        (control->isVisibleTo(&window) ? " shown" : " hidden");
        if (const auto* box = qobject_cast<const QCheckBox*>(control))
            state += box->isChecked() ? " ticked" : " unticked";
        else if (const auto* button = qobject_cast<const QPushButton*>(control))
            state += " " + button->text();
        else if (const auto* combo = qobject_cast<const QComboBox*>(control))
            state += " " + combo->currentText();
        else if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
            state += " " + text->toPlainText();
        states.append(state);
    }
    return states;
}

// The paths of the rows of the last run's files, of a run or a check run.
std::vector<std::string> FileRowPaths(const std::vector<std::string>& rows) {
    std::vector<std::string> paths;
    for (const std::string& row : rows) {
        if (row.empty() || row.front() != '/')
            continue;
        paths.push_back(row.substr(0, row.find(" - ")));
    }
    return paths;
}

// Runs a function at the run's first pause: queued events run only inside PumpEvents.
template <typename F>
void AtFirstPause(QObject* context, F function) {
    QMetaObject::invokeMethod(context, function, Qt::QueuedConnection);
}

}  // namespace

class RunTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void wholeRunConvertsTheFolder();
    void tagModeRunWithSubfoldersEndsInNormalMode();
    void stopByCmdExitAtTheFirstPause();
    void keyPressDuringARunStopsIt();
    void keyPressThatStartsARunDoesNotStopIt();
    void closingTheWindowDuringARunEndsAtThePause();
    void exitWhileIdleEndsTheProgram();
    void escapeWhileIdleEndsTheProgram();
    void severalSelectedFilesWithSubfolders_data();
    void severalSelectedFilesWithSubfolders();
    void oneSelectedFileNarrowsTheMask();
    void countersFitTheirFinalValues();
    void boxesFindTheCountersAndRowsOfTheirMoment_data();
    void boxesFindTheCountersAndRowsOfTheirMoment();
    void counterValueGivenWithinAFrameShowsAtAPauseAFrameLater_data();
    void counterValueGivenWithinAFrameShowsAtAPauseAFrameLater();
    void progressShownNowShowsTheLastValueAtOnce();
    void stopClickDuringTheRunIsTakenAtAPauseAfterTheInterval();
    void aLongRunEndsWithEveryRowAndTheCountersFinalValues_data();
    void aLongRunEndsWithEveryRowAndTheCountersFinalValues();
    void stopQueuedWhileABoxWaitsIsTakenAtThePauseAfterIt();
    void subfoldersOfSubfoldersComeBeforeTheirFolder();
    void logEmptiedAtAPauseKeepsTheRowsAfterIt();
    void optionChangedAtAPauseHoldsForTheFilesAfterIt();
    void namesOutsideUtf8ReadEscapedInTheLogItsSaveAndTheCurrentFile();
    void aTreeDeeperThanTheLongestPathIsWalkedWhole();
    void checkButtonRunsACheckRunIntoTheLogAndWritesNothing();
    void checkRunLeavesEveryControlAsItWas_data();
    void checkRunLeavesEveryControlAsItWas();
    void backupBoxMapsToTheBackupSuffixAndKeepsTheOldBytes();
    void tableCheckBoxLeavesAPageAlreadyConverted();
    void pagesKeptGetARowEachAndOneBox_data();
    void pagesKeptGetARowEachAndOneBox();
    void newControlsHaveNamesTipsAndOverlapNothing();
    void wholePageBoxFollowsTheTablesAndKeepsEverySign();
    void ownTableItemChecksThenConvertsEachPageFromItsTable();

  private:
    void StartRun() { QTest::mouseClick(window_->ui().cmdChange, Qt::LeftButton); }
    // A click on Stop queued for the next pass over the events; clicked_at gets the pause it
    // came at.
    void QueueStopClick(int& clicked_at) {
        QMetaObject::invokeMethod(
            window_.get(),
            [this, &clicked_at] {
                clicked_at = window_->host().pause_count();
                QTest::mouseClick(window_->ui().cmdExit, Qt::LeftButton);
            },
            Qt::QueuedConnection);
    }
    void VerifyIdle() {
        const FrmMain::Controls& ui = window_->ui();
        QCOMPARE(ui.cmdExit->text(), QString("Izla&z"));
        QVERIFY(ui.cmdChange->isEnabled());
        QVERIFY(!window_->controller().running());
        QVERIFY(!ui.chkSubfolder->isChecked());
        QVERIFY(!ui.chkTag->isChecked());
        QCOMPARE(ui.chkSubfolder->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }
    bool Untouched() const {
        return ReadBytes(a_) == Page(kBodyA) && ReadBytes(b_) == Page(kBodyB);
    }

    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
    std::string a_, b_, note_, inner_;
};

void RunTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    a_ = dir_->Write("a.htm", Page(kBodyA));
    b_ = dir_->Write("b.htm", Page(kBodyB));
    note_ = dir_->Write("note.txt", "\xC8 charset=windows-1250");
    inner_ = dir_->Write("sub/c.htm", "<p>in <b>sub</b></p>");
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenMainWindow(*seam_);
    QCOMPARE(seam_->boxes.size(), std::size_t{1});  // no vlm.cfg here
    seam_->boxes.clear();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void RunTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
}

void RunTest::wholeRunConvertsTheFolder() {
    StartRun();
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    QCOMPARE(ReadBytes(note_), std::string("\xC8 charset=windows-1250"));  // not in the mask
    QCOMPARE(ReadBytes(inner_), std::string("<p>in <b>sub</b></p>"));      // no subfolders

    const long long size_a = static_cast<long long>(ConvertedPage(kIsoBodyA).size());
    const long long size_b = static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    const std::string bytes = FormatByteCount(size_a + size_b);
    QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
    QCOMPARE(ui.Label1->text(), QString("Datoteke"));
    QCOMPARE(ui.lblSize->text(), QString::fromStdString(bytes));
    QCOMPARE(ui.lblIme->text(), QString::fromStdString(b_));

    const std::vector<std::string> expected = {
        "",
        "Windows CP-1250 => ISO 8859-2",
        "Pronadji: charset=windows-1250",
        "Zamijeni: charset=ISO-8859-2",
        kRule,
        a_ + " - " + std::to_string(size_a) + " Byte",
        b_ + " - " + std::to_string(size_b) + " Byte",
        kRule,
        "UKUPNO: 2 datoteke = " + bytes + " Byte",
        kRule,
        "",
    };
    QCOMPARE(LogRows(*window_), expected);
    QVERIFY(seam_->boxes.empty());
    QVERIFY(seam_->quits.empty());
    VerifyIdle();
    QCOMPARE(ui.filList->Names(), (std::vector<std::string>{"a.htm", "b.htm"}));
}

void RunTest::tagModeRunWithSubfoldersEndsInNormalMode() {
    const FrmMain::Controls& ui = window_->ui();
    ui.chkTag->setChecked(true);
    ui.chkSubfolder->setChecked(true);
    QCOMPARE(ui.chkSubfolder->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    StartRun();

    QCOMPARE(ReadBytes(inner_), std::string("in sub\r\n"));
    const std::string text_a = ReadBytes(a_);
    QVERIFY(text_a.find('<') == std::string::npos);
    QVERIFY(text_a.find("charset") == std::string::npos);  // it was inside a tag
    QCOMPARE(ui.lblBrojFiles->text(), QString("3"));

    const std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(rows.size() >= 3);
    QCOMPARE(rows[2], std::string("Uklanjanje svih HTML tagova !"));
    for (const std::string& row : rows)
        QVERIFY2(!row.starts_with("Pronadji"), row.c_str());
    // The subfolder's files come before the folder's own.
    const auto at = [&rows](const std::string& path) {
        return std::find_if(rows.begin(), rows.end(),
                            [&path](const std::string& row) { return row.starts_with(path); }) -
               rows.begin();
    };
    QVERIFY(at(inner_) < at(a_));
    QVERIFY(at(a_) < at(b_));

    VerifyIdle();
    QVERIFY(ui.frmTag->isHidden());
    QCOMPARE(ui.cmdChange->text(), QString("&Promijeni"));
    QVERIFY(!ui.chkCase->isHidden() && !ui.chkSRhide->isHidden());
    QCOMPARE(ui.chkTag->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(ui.dirList->path(), dir_->path());
}

void RunTest::stopByCmdExitAtTheFirstPause() {
    const FrmMain::Controls& ui = window_->ui();
    QString exit_caption;
    bool change_enabled = true;
    AtFirstPause(window_.get(), [&] {
        exit_caption = ui.cmdExit->text();
        change_enabled = ui.cmdChange->isEnabled();
        QTest::mouseClick(ui.cmdExit, Qt::LeftButton);
    });
    StartRun();

    QCOMPARE(exit_caption, QString("&Stop"));
    QVERIFY(!change_enabled);
    QVERIFY(Untouched());
    QCOMPARE(ui.lblBrojFiles->text(), QString("0"));
    const std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(rows.size() >= 4);
    QCOMPARE(rows[rows.size() - 3], std::string("UKUPNO: 0 datoteka = 0 Byte"));
    QVERIFY(seam_->quits.empty());
    QVERIFY(!window_->program_ended());
    VerifyIdle();
}

void RunTest::keyPressDuringARunStopsIt() {
    AtFirstPause(window_.get(), [&] { QTest::keyClick(window_->ui().dirList, Qt::Key_X); });
    StartRun();
    QVERIFY(Untouched());
    QCOMPARE(window_->ui().lblBrojFiles->text(), QString("0"));
    VerifyIdle();
}

void RunTest::keyPressThatStartsARunDoesNotStopIt() {
    const FrmMain::Controls& ui = window_->ui();
    // Any key sets the stop request, also while idle.
    QTest::keyClick(ui.dirList, Qt::Key_Q);
    QVERIFY(window_->controller().stop_requested());

    ui.cmdChange->setFocus();
    QTest::keyClick(ui.cmdChange, Qt::Key_Space);
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
    VerifyIdle();
}

void RunTest::closingTheWindowDuringARunEndsAtThePause() {
    AtFirstPause(window_.get(), [&] { window_->close(); });
    StartRun();
    QCOMPARE(seam_->quits, std::vector<int>{0});
    QVERIFY(window_->program_ended());
    QVERIFY(window_->isHidden());
    QVERIFY(Untouched());
    for (const std::string& row : LogRows(*window_))
        QVERIFY2(!row.starts_with("UKUPNO"), row.c_str());  // nothing of the run went on
}

void RunTest::exitWhileIdleEndsTheProgram() {
    window_->log_window().ShowLog();
    QTest::mouseClick(window_->ui().cmdExit, Qt::LeftButton);
    QCOMPARE(seam_->quits, std::vector<int>{0});
    QVERIFY(window_->program_ended());
    QVERIFY(window_->isHidden());
    QVERIFY(window_->log_window().isHidden());
    QVERIFY(Untouched());
}

void RunTest::escapeWhileIdleEndsTheProgram() {
    QApplication::setActiveWindow(window_.get());
    window_->ui().dirList->setFocus();
    QTest::keyClick(window_->ui().dirList, Qt::Key_Escape);
    QCOMPARE(seam_->quits, std::vector<int>{0});
    QVERIFY(window_->program_ended());
}

void RunTest::severalSelectedFilesWithSubfolders_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("missing");  // reported not found after the question; empty: none
    QTest::addColumn<bool>("converted");   // a.htm and b.htm
    QTest::addColumn<QString>("files");    // the file counter at the end
    QTest::addColumn<bool>("totals");      // else the log ends with the header
    QTest::newRow("Yes: the start folder only")
        << static_cast<int>(Answer::kYes) << QString() << true << "2" << true;
    // sub lacks a.htm: its not-found message ends that level; the start folder's own files are
    // processed all the same.
    QTest::newRow("No: with the subfolders")
        << static_cast<int>(Answer::kNo) << "sub/a.htm" << true << "3" << true;
    QTest::newRow("Cancel: nothing")
        << static_cast<int>(Answer::kCancel) << QString() << false << "0" << false;
}

void RunTest::severalSelectedFilesWithSubfolders() {
    QFETCH(int, answer);
    QFETCH(QString, missing);
    QFETCH(bool, converted);
    QFETCH(QString, files);
    QFETCH(bool, totals);
    const FrmMain::Controls& ui = window_->ui();
    ui.filList->item(0)->setSelected(true);
    ui.filList->item(1)->setSelected(true);
    ui.chkSubfolder->setChecked(true);
    seam_->answers.push_back(static_cast<Answer>(answer));
    StartRun();

    QVERIFY(!seam_->boxes.empty());
    const RecordedBox& question = seam_->boxes[0];
    QVERIFY(question.question);
    QCOMPARE(question.icon, MessageIcon::kQuestion);
    QCOMPARE(question.title, std::string("Orva. Velmora"));
    QVERIFY(question.text.starts_with("Oznacili ste grupu datoteka (2)"));
    if (missing.isEmpty()) {
        QCOMPARE(seam_->boxes.size(), std::size_t{1});  // on Yes the subfolder was not tried
    } else {
        QCOMPARE(seam_->boxes.size(), std::size_t{2});
        QCOMPARE(seam_->boxes[1].text,
                 "Datoteka " + dir_->path() + "/" + missing.toStdString() + " ne postoji");
    }

    if (converted) {
        QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
        QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    } else {
        QVERIFY(Untouched());
    }
    QCOMPARE(ReadBytes(inner_), std::string("<p>in <b>sub</b></p>"));
    QCOMPARE(ui.lblBrojFiles->text(), files);
    const std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(!rows.empty());
    QCOMPARE(rows.back(), totals ? std::string() : kRule);
    VerifyIdle();
}

void RunTest::oneSelectedFileNarrowsTheMask() {
    const FrmMain::Controls& ui = window_->ui();
    ui.filList->item(1)->setSelected(true);  // b.htm
    StartRun();
    QCOMPARE(ReadBytes(a_), Page(kBodyA));
    QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    QCOMPARE(ui.cmbMaska->currentText(), QString("b.htm"));
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"b.htm"});
    QCOMPARE(ui.lblBrojFiles->text(), QString("1"));
    QCOMPARE(ui.Label1->text(), QString("Datoteka"));
    VerifyIdle();
}

void RunTest::countersFitTheirFinalValues() {
    // Five digits and a group blank: far wider than the "0" a run starts with.
    const std::string body(12000, 'x');
    a_ = dir_->Write("a.htm", Page(body));
    StartRun();
    const FrmMain::Controls& ui = window_->ui();
    const long long size_a = static_cast<long long>(ConvertedPage(body).size());
    const long long size_b = static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    QCOMPARE(ui.lblSize->text(), QString::fromStdString(FormatByteCount(size_a + size_b)));
    QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
    // Each number is as wide as its text, its right edge where the window placed it.
    for (const auto& [label, right] : {std::pair{ui.lblBrojFiles, 289}, {ui.lblSize, 449}}) {
        QCOMPARE(label->geometry().right(), right);
        QCOMPARE(label->width(), std::max(label->sizeHint().width(), 8));
    }
    VerifyIdle();
}

void RunTest::boxesFindTheCountersAndRowsOfTheirMoment_data() {
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QString>("file");  // relative to the folder
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("after_a");  // a.htm done before the box
    QTest::newRow("question at a read-only file") << true << "b.htm" << 2 << true;
    QTest::newRow("message at a missing file") << false << "sub/b.htm" << 1 << false;
}

void RunTest::boxesFindTheCountersAndRowsOfTheirMoment() {
    QFETCH(bool, read_only);
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(bool, after_a);
    const FrmMain::Controls& ui = window_->ui();
    if (read_only) {
        std::filesystem::permissions(b_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        seam_->answers.push_back(Answer::kNo);
    } else {
        // b.htm alone, in every folder of the walk: sub has none.
        ui.filList->item(1)->setSelected(true);
        ui.chkSubfolder->setChecked(true);
    }
    QString name_shown, count_shown, bytes_shown;
    std::vector<std::string> rows_shown;
    seam_->on_box = [&] {
        name_shown = ui.lblIme->text();
        count_shown = ui.lblBrojFiles->text();
        bytes_shown = ui.lblSize->text();
        rows_shown = LogRows(*window_);
    };
    StartRun();

    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QCOMPARE(name_shown, QString::fromStdString(dir_->path()) + "/" + file);
    QCOMPARE(count_shown, QString::number(count));
    const std::string row_a =
        a_ + " - " + std::to_string(ConvertedPage(kIsoBodyA).size()) + " Byte";
    QVERIFY(!rows_shown.empty());
    if (after_a) {
        QCOMPARE(bytes_shown, QString::fromStdString(FormatByteCount(
                                  static_cast<long long>(ConvertedPage(kIsoBodyA).size()))));
        QCOMPARE(rows_shown.back(), row_a);
    } else {
        QCOMPARE(bytes_shown, QString("0"));
        QCOMPARE(rows_shown.back(), kRule);  // the header, and nothing of the walk yet
    }
    VerifyIdle();
}

void RunTest::counterValueGivenWithinAFrameShowsAtAPauseAFrameLater_data() {
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("label");
    QTest::newRow("current file") << 0 << "lblIme";
    QTest::newRow("file count") << 1 << "lblBrojFiles";
    QTest::newRow("byte count") << 2 << "lblSize";
    QTest::newRow("files word") << 3 << "Label1";
}

void RunTest::counterValueGivenWithinAFrameShowsAtAPauseAFrameLater() {
    QFETCH(int, counter);
    QFETCH(QString, label);
    QtRunHost& host = window_->host();
    const auto show = [&](const std::string& text) {
        switch (counter) {
            case 0:
                host.ShowCurrentFile(text);
                break;
            case 1:
                host.ShowFileCount(text);
                break;
            case 2:
                host.ShowByteCount(text);
                break;
            default:
                host.ShowFilesWord(text);
                break;
        }
    };
    show("11");
    show("22");  // within a frame of the first, most likely
    std::this_thread::sleep_for(std::chrono::nanoseconds(QtRunHost::kRepaintIntervalNs) +
                                std::chrono::milliseconds(2));
    host.PumpEvents();
    QCOMPARE(window_->findChild<QLabel*>(label)->text(), QString("22"));
}

void RunTest::progressShownNowShowsTheLastValueAtOnce() {
    // Before the long rewrite of a large file, the last byte count goes on the screen at once,
    // however soon after the one before it came.
    QtRunHost& host = window_->host();
    host.ShowByteCount("1 000");
    host.ShowByteCount("2 000");
    host.ShowProgressNow();
    QCOMPARE(window_->ui().lblSize->text(), QString("2 000"));
}

void RunTest::stopClickDuringTheRunIsTakenAtAPauseAfterTheInterval() {
    const std::string c = dir_->Write("c.htm", Page(kBodyB));
    const std::string d = dir_->Write("d.htm", Page(kBodyB));
    std::filesystem::permissions(b_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    seam_->answers.push_back(Answer::kYes);  // b.htm is done all the same
    QtRunHost& host = window_->host();
    int clicked_at = 0;
    // While the question about b.htm waits, longer than the interval between two passes over
    // the events, a click on Stop comes in.
    seam_->on_box = [&] {
        std::this_thread::sleep_for(std::chrono::nanoseconds(QtRunHost::kEventIntervalNs) +
                                    std::chrono::milliseconds(2));
        QueueStopClick(clicked_at);
    };
    const int first_pause = host.pause_count() + 1;
    StartRun();

    QCOMPARE(clicked_at, first_pause + 2);  // the pause before c.htm
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    QCOMPARE(ReadBytes(c), Page(kBodyB));
    QCOMPARE(ReadBytes(d), Page(kBodyB));
    QCOMPARE(window_->ui().lblBrojFiles->text(), QString("2"));
    const std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(rows.size() >= 4);
    QVERIFY(rows[rows.size() - 3].starts_with("UKUPNO: 2 datoteke = "));
    VerifyIdle();
}

void RunTest::aLongRunEndsWithEveryRowAndTheCountersFinalValues_data() {
    QTest::addColumn<bool>("log_shown");  // the log window is open during the run
    QTest::newRow("log window hidden") << false;
    QTest::newRow("log window shown") << true;
}

// Rows and counters reach the screen at the pauses that run events, a frame apart at most; once
// the run ends, every row is there in its order and every counter shows its last value.
void RunTest::aLongRunEndsWithEveryRowAndTheCountersFinalValues() {
    QFETCH(bool, log_shown);
    const FrmMain::Controls& ui = window_->ui();
    inner_ = dir_->Write("sub/c.htm", Page(kBodyB));
    std::vector<std::string> sub_files{inner_}, files;
    for (int i = 0; i < 20; ++i)
        sub_files.push_back(dir_->Write("sub/g" + std::to_string(100 + i) + ".htm", Page(kBodyB)));
    for (int i = 0; i < 40; ++i)
        files.push_back(dir_->Write("f" + std::to_string(100 + i) + ".htm", Page(kBodyB)));
    FrmLog& log = window_->log_window();
    if (log_shown) {
        log.ShowLog();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
    }
    ui.chkSubfolder->setChecked(true);
    StartRun();
    if (!log_shown)
        log.ShowLog();
    QApplication::processEvents();

    const std::string size_a = std::to_string(ConvertedPage(kIsoBodyA).size());
    const std::string size_b = std::to_string(ConvertedPage(kIsoBodyB).size());
    std::vector<std::string> expected = {
        "",
        "Windows CP-1250 => ISO 8859-2",
        "Pronadji: charset=windows-1250",
        "Zamijeni: charset=ISO-8859-2",
        kRule,
    };
    // The subfolder's files first, then the folder's own.
    for (const std::string& path : sub_files)
        expected.push_back(path + " - " + size_b + " Byte");
    expected.push_back(a_ + " - " + size_a + " Byte");
    expected.push_back(b_ + " - " + size_b + " Byte");
    for (const std::string& path : files)
        expected.push_back(path + " - " + size_b + " Byte");
    const std::size_t count = sub_files.size() + 2 + files.size();
    const long long bytes =
        static_cast<long long>(ConvertedPage(kIsoBodyA).size()) +
        static_cast<long long>(count - 1) * static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    const std::string byte_text = FormatByteCount(bytes);
    for (const std::string& row :
         {kRule, "UKUPNO: 63 datoteke = " + byte_text + " Byte", kRule, std::string()})
        expected.push_back(row);
    QCOMPARE(count, std::size_t{63});
    QCOMPARE(LogRows(*window_), expected);
    for (const std::string& path : files)
        QCOMPARE(ReadBytes(path), ConvertedPage(kIsoBodyB));

    QCOMPARE(ui.lblBrojFiles->text(), QString("63"));
    QCOMPARE(ui.Label1->text(), QString("Datoteke"));
    QCOMPARE(ui.lblSize->text(), QString::fromStdString(byte_text));
    QCOMPARE(ui.lblIme->text(), QString::fromStdString(files.back()));
    QVERIFY(ui.lblProgress->text().isEmpty());
    for (const auto& [label, right] : {std::pair{ui.lblBrojFiles, 289}, {ui.lblSize, 449}}) {
        QCOMPARE(label->geometry().right(), right);
        QCOMPARE(label->width(), std::max(label->sizeHint().width(), 8));
    }
    // The log list follows its end.
    const QListWidget* list = log.ui().lstLog;
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    QVERIFY(last.top() >= 0 && last.bottom() < list->viewport()->height());
    QVERIFY(seam_->boxes.empty());
    VerifyIdle();
}

// A click on Stop queued while a question waits (as a click would come while its box runs
// events) is taken at the pause right after the box, whenever the pass before it ran: the file
// of the question is done, none after it.
void RunTest::stopQueuedWhileABoxWaitsIsTakenAtThePauseAfterIt() {
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(dir_->Write("f" + std::to_string(100 + i) + ".htm", Page(kBodyB)));
    std::filesystem::permissions(b_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    seam_->answers.push_back(Answer::kYes);  // b.htm is done all the same
    QtRunHost& host = window_->host();
    int clicked_at = 0;
    int box_at = 0;
    seam_->on_box = [&] {
        box_at = host.pause_count();
        QueueStopClick(clicked_at);
    };
    StartRun();

    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QVERIFY(box_at > 0);
    QCOMPARE(clicked_at, box_at + 1);
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(b_), ConvertedPage(kIsoBodyB));
    for (const std::string& path : files)
        QCOMPARE(ReadBytes(path), Page(kBodyB));
    const long long size_a = static_cast<long long>(ConvertedPage(kIsoBodyA).size());
    const long long size_b = static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    const std::string byte_text = FormatByteCount(size_a + size_b);
    const std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(rows.size() >= 5);
    const std::vector<std::string> tail(rows.end() - 5, rows.end());
    QCOMPARE(tail, (std::vector<std::string>{
                       b_ + " - " + std::to_string(size_b) + " Byte",
                       kRule,
                       "UKUPNO: 2 datoteke = " + byte_text + " Byte",
                       kRule,
                       "",
                   }));
    QCOMPARE(std::count(rows.begin(), rows.end(), a_ + " - " + std::to_string(size_a) + " Byte"),
             1);
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
    QCOMPARE(ui.Label1->text(), QString("Datoteke"));
    QCOMPARE(ui.lblSize->text(), QString::fromStdString(byte_text));
    QCOMPARE(ui.lblIme->text(), QString::fromStdString(b_));
    VerifyIdle();
}

void RunTest::subfoldersOfSubfoldersComeBeforeTheirFolder() {
    // Subfolders from the last in the list to the first, each with its own subfolders first,
    // then the folder's own files.
    const std::string deep = dir_->Write("Alpha/Inner/deep.htm", "d");
    const std::string alpha = dir_->Write("Alpha/alpha.htm", "a");
    const std::string zeta = dir_->Write("zeta/z.htm", "z");
    dir_->MakeFolder("zeta/empty");
    window_->ui().chkSubfolder->setChecked(true);
    StartRun();

    std::vector<std::string> files;
    for (const std::string& row : LogRows(*window_)) {
        if (row.ends_with(" Byte") && !row.starts_with("UKUPNO"))
            files.push_back(row.substr(0, row.find(" - ")));
    }
    QCOMPARE(files, (std::vector<std::string>{zeta, inner_, deep, alpha, a_, b_}));
    QCOMPARE(window_->ui().lblBrojFiles->text(), QString("6"));
    QCOMPARE(window_->ui().dirList->path(), dir_->path());
    QCOMPARE(window_->ui().filList->Names(), (std::vector<std::string>{"a.htm", "b.htm"}));
    VerifyIdle();
}

void RunTest::logEmptiedAtAPauseKeepsTheRowsAfterIt() {
    FrmLog& log = window_->log_window();
    log.ShowLog();
    AtFirstPause(window_.get(), [&] { QTest::mouseClick(log.ui().cmdObrisi, Qt::LeftButton); });
    StartRun();
    const long long size_a = static_cast<long long>(ConvertedPage(kIsoBodyA).size());
    const long long size_b = static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    // The start-up row and the header were there when the list was emptied.
    const std::vector<std::string> expected = {
        a_ + " - " + std::to_string(size_a) + " Byte",
        b_ + " - " + std::to_string(size_b) + " Byte",
        kRule,
        "UKUPNO: 2 datoteke = " + FormatByteCount(size_a + size_b) + " Byte",
        kRule,
        "",
    };
    QCOMPARE(LogRows(*window_), expected);
    VerifyIdle();
}

void RunTest::optionChangedAtAPauseHoldsForTheFilesAfterIt() {
    const FrmMain::Controls& ui = window_->ui();
    AtFirstPause(window_.get(), [&] { ui.chkTag->setChecked(true); });
    StartRun();
    for (const std::string& path : {a_, b_}) {
        const std::string text = ReadBytes(path);
        QVERIFY2(text.find('<') == std::string::npos, text.c_str());
    }
    VerifyIdle();
}

// A newline and byte FF in names: the rows, the saved log and the current file's label show
// them as \x0A and \xFF; the pages are converted as any other.
void RunTest::namesOutsideUtf8ReadEscapedInTheLogItsSaveAndTheCurrentFile() {
    const std::string newline = dir_->Write("c\nd.htm", Page(kBodyB));
    const std::string byte_ff = dir_->Write("e\xFF.htm", Page(kBodyB));
    StartRun();

    QCOMPARE(ReadBytes(newline), ConvertedPage(kIsoBodyB));
    QCOMPARE(ReadBytes(byte_ff), ConvertedPage(kIsoBodyB));
    const std::string size_a = std::to_string(ConvertedPage(kIsoBodyA).size());
    const std::string size_b = std::to_string(ConvertedPage(kIsoBodyB).size());
    const std::vector<std::string> files = {
        a_ + " - " + size_a + " Byte",
        b_ + " - " + size_b + " Byte",
        dir_->path() + "/c\\x0Ad.htm - " + size_b + " Byte",
        dir_->path() + "/e\\xFF.htm - " + size_b + " Byte",
    };
    std::vector<std::string> rows = LogRows(*window_);
    QVERIFY(rows.size() > 5 + files.size());
    QCOMPARE(std::vector<std::string>(rows.begin() + 5, rows.begin() + 5 + 4), files);
    QCOMPARE(window_->ui().lblIme->text(), QString::fromStdString(dir_->path() + "/e\\xFF.htm"));
    QVERIFY(seam_->boxes.empty());

    // Saved as the rows read: the escapes are plain ASCII in Windows-1250.
    FrmLog& log = window_->log_window();
    log.ui().txtLog->setText("names.txt");
    QTest::mouseClick(log.ui().cmdSpremi, Qt::LeftButton);
    QVERIFY(seam_->boxes.empty());
    std::string saved;
    for (const std::string& row : rows)
        saved += row + "\r\n";
    QCOMPARE(ReadBytes(dir_->path() + "/names.txt"), saved);
    VerifyIdle();
}

// 30 levels of folders named with 200 bytes each: the deepest paths are over 6000 bytes long,
// more than one call of the system takes. The window's lists reach every level, and every page
// is converted with its row, the deepest first.
void RunTest::aTreeDeeperThanTheLongestPathIsWalkedWhole() {
    DeepTree deep(dir_->path(), 30, 200);
    QVERIFY(deep.Path(deep.levels() - 1).size() > std::size_t{PATH_MAX});
    for (int level = 0; level < deep.levels(); ++level)
        deep.Write(level, "p.htm", Page(kBodyA));
    window_->ui().chkSubfolder->setChecked(true);
    StartRun();

    const std::string size = std::to_string(ConvertedPage(kIsoBodyA).size());
    std::vector<std::string> expected;
    for (int level = deep.levels() - 1; level >= 0; --level)
        expected.push_back(deep.Path(level) + "/p.htm - " + size + " Byte");
    std::vector<std::string> deep_rows;
    for (const std::string& row : LogRows(*window_)) {
        if (row.starts_with(deep.Path(0)))
            deep_rows.push_back(row);
    }
    QCOMPARE(deep_rows, expected);
    for (int level = 0; level < deep.levels(); ++level)
        QCOMPARE(deep.Read(level, "p.htm"), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(window_->ui().lblBrojFiles->text(), QString("33"));  // with sub/c.htm, a and b
    QVERIFY(seam_->boxes.empty());
    QVERIFY(seam_->quits.empty());
    QCOMPARE(window_->ui().dirList->path(), dir_->path());
    VerifyIdle();
}

void RunTest::checkButtonRunsACheckRunIntoTheLogAndWritesNothing() {
    const FrmMain::Controls& ui = window_->ui();
    const std::size_t entries = dir_->EntryCount();
    QTest::mouseClick(ui.cmdCheck, Qt::LeftButton);
    QVERIFY(Untouched());
    QCOMPARE(dir_->EntryCount(), entries);
    const long long size_a = static_cast<long long>(ConvertedPage(kIsoBodyA).size());
    const long long size_b = static_cast<long long>(ConvertedPage(kIsoBodyB).size());
    const std::string bytes = FormatByteCount(size_a + size_b);
    // The counters as the real run shows them.
    QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
    QCOMPARE(ui.lblSize->text(), QString::fromStdString(bytes));
    const std::vector<std::string> expected = {
        "",
        "Windows CP-1250 => ISO 8859-2",
        "Pronadji: charset=windows-1250",
        "Zamijeni: charset=ISO-8859-2",
        kRule,
        a_ + " - " + std::to_string(size_a) + " Byte - provjera: slova 3, tekstova 1",
        b_ + " - " + std::to_string(size_b) + " Byte - provjera: slova 0, tekstova 1",
        kRule,
        "UKUPNO: 2 datoteke = " + bytes + " Byte",
        kRule,
        "PROVJERA: ništa nije zapisano",
        "",
    };
    QCOMPARE(LogRows(*window_), expected);
    QVERIFY(seam_->boxes.empty());
    VerifyIdle();
    QVERIFY(ui.cmdCheck->isEnabled());
    QVERIFY(!window_->check_run());
    // cmdChange afterwards is a real run again.
    StartRun();
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
}

void RunTest::checkRunLeavesEveryControlAsItWas_data() {
    QTest::addColumn<bool>("tag_mode");
    QTest::addColumn<bool>("two_selected");  // and Da at the question whether to stay
    QTest::newRow("subfolders") << false << false;
    QTest::newRow("subfolders and tag mode") << true << false;
    QTest::newRow("Da: the start folder only") << false << true;
}

// The check shows what the real run after it does: the same files. The real run then unticks
// the subfolders and tag mode, as it always has.
void RunTest::checkRunLeavesEveryControlAsItWas() {
    QFETCH(bool, tag_mode);
    QFETCH(bool, two_selected);
    const FrmMain::Controls& ui = window_->ui();
    ui.chkSubfolder->setChecked(true);
    ui.chkTag->setChecked(tag_mode);
    if (two_selected) {
        ui.filList->item(0)->setSelected(true);
        ui.filList->item(1)->setSelected(true);
        seam_->answers = {Answer::kYes, Answer::kYes};
    }
    const QStringList before = ControlStates(*window_);
    QTest::mouseClick(ui.cmdCheck, Qt::LeftButton);
    QVERIFY(Untouched());
    QCOMPARE(ControlStates(*window_), before);
    const std::vector<std::string> checked = FileRowPaths(LogRows(*window_));
    const std::vector<std::string> expected =
        two_selected ? std::vector<std::string>{a_, b_} : std::vector<std::string>{inner_, a_, b_};
    QCOMPARE(checked, expected);

    window_->log_window().ui().cmdObrisi->click();
    StartRun();
    QCOMPARE(FileRowPaths(LogRows(*window_)), checked);
    QVERIFY(!Untouched());
    QCOMPARE(ReadBytes(inner_) != "<p>in <b>sub</b></p>", !two_selected);
    VerifyIdle();
}

void RunTest::backupBoxMapsToTheBackupSuffixAndKeepsTheOldBytes() {
    const FrmMain::Controls& ui = window_->ui();
    QVERIFY(!ui.chkBackup->isChecked());
    QCOMPARE(window_->host().ReadRunOptions().backup_suffix, std::string());
    ui.chkBackup->setChecked(true);
    QCOMPARE(window_->host().ReadRunOptions().backup_suffix, std::string(".bak"));
    QCOMPARE(ui.chkBackup->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    StartRun();
    QCOMPARE(ReadBytes(a_), ConvertedPage(kIsoBodyA));
    QCOMPARE(ReadBytes(a_ + ".bak"), Page(kBodyA));
    QCOMPARE(ReadBytes(b_ + ".bak"), Page(kBodyB));
    QVERIFY(ui.chkBackup->isChecked());  // it stays for the next run
    ui.chkBackup->setChecked(false);
    QCOMPARE(window_->host().ReadRunOptions().backup_suffix, std::string());
}

// The table check is on when the window opens: a second run into real UTF-8 over the pages it
// converted leaves the one now in real UTF-8 as it is (it would be decoded a second time), with
// its row, and so does the other page; a row counts them. Off, the run converts them again, as
// the window always did.
void RunTest::tableCheckBoxLeavesAPageAlreadyConverted() {
    const FrmMain::Controls& ui = window_->ui();
    QVERIFY(ui.chkTableCheck->isChecked());
    QVERIFY(window_->host().ReadRunOptions().table_check);
    PickItem(ui.cmbNewCP, "Pravi UTF-8");
    StartRun();
    const std::string converted = ReadBytes(a_);
    QVERIFY(converted != Page(kBodyA));
    StartRun();
    QCOMPARE(ReadBytes(a_), converted);
    const std::vector<std::string> rows = LogRows(*window_);
    const std::string left = a_ + " - nije promijenjena, već je u pravom UTF-8: UTF-8 (";
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [&](const std::string& row) { return row.rfind(left, 0) == 0; }));
    QVERIFY(std::find(rows.begin(), rows.end(),
                      "Nije promijenjeno datoteka čija slova nisu u staroj tablici: 2") !=
            rows.end());
    ui.chkTableCheck->setChecked(false);
    QVERIFY(!window_->host().ReadRunOptions().table_check);
}

void RunTest::pagesKeptGetARowEachAndOneBox_data() {
    QTest::addColumn<QString>("old_table");
    QTest::addColumn<bool>("whole_page");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("kept");     // the files left, in the folder's order
    QTest::addColumn<QStringList>("reasons");  // each one's reason
    QTest::addColumn<int>("converted");
    // The Windows-1250 letters are no UTF-8: the first of them, after the 73 bytes of the head.
    QTest::newRow("pages that are not UTF-8")
        << "Pravi UTF-8" << false << "*.htm" << QStringList{"a.htm", "b.htm"}
        << QStringList{"Datoteka nije ispravan UTF-8: neispravan niz bajtova (redak 1, stupac 74, "
                       "bajt 73 brojeći od 0)",
                       "Datoteka nije ispravan UTF-8: neispravan niz bajtova (redak 1, stupac 75, "
                       "bajt 74 brojeći od 0)"}
        << 0;
    // Texts with the euro sign, which ISO 8859-2 lacks; the one without it is converted.
    QTest::newRow("whole texts lacking a sign")
        << "Windows CP-1250" << true << "*.txt" << QStringList{"e1.txt", "e2.txt", "e3.txt"}
        << QStringList(3, QString::fromUtf8("Kodna stranica ISO 8859-2 nema znak U+20AC (redak "
                                            "1, stupac 3, bajt 2 brojeći od 0)"))
        << 2;  // plain.txt and note.txt
}

// A whole page left as it was gets a row that says why, is counted apart from the files done,
// and only the first of a run shows its box (which begins with the page's path, as it always
// has, and says that the others are in the log); the check run does the same.
void RunTest::pagesKeptGetARowEachAndOneBox() {
    QFETCH(QString, old_table);
    QFETCH(bool, whole_page);
    QFETCH(QString, mask);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, reasons);
    QFETCH(int, converted);
    const FrmMain::Controls& ui = window_->ui();
    for (const char* name : {"e1.txt", "e2.txt", "e3.txt"})
        dir_->Write(name, "5 \x80 \xC8");
    dir_->Write("plain.txt", "\xC8");
    ui.chkTableCheck->setChecked(false);
    PickItem(ui.cmbOldCP, old_table);
    PickItem(ui.cmbNewCP, "ISO 8859-2");
    ui.chkWholePage->setChecked(whole_page);
    window_->SetMaskText(mask.toStdString());
    for (const bool check : {true, false}) {
        seam_->boxes.clear();
        window_->log_window().ui().cmdObrisi->click();
        QTest::mouseClick(check ? ui.cmdCheck : ui.cmdChange, Qt::LeftButton);
        QCOMPARE(seam_->boxes.size(), std::size_t{1});
        const RecordedBox& box = seam_->boxes[0];
        QVERIFY(!box.question);
        QCOMPARE(box.text, dir_->path() + "/" + kept[0].toStdString() + ": " +
                               reasons[0].toStdString() +
                               ". Datoteka nije promijenjena.\r\n\r\nSvaka takva datoteka ima "
                               "svoj red u logu; za ostale ovaj rad ne prikazuje poruku.");
        QCOMPARE(box.icon, MessageIcon::kError);
        QCOMPARE(box.title, std::string("Orva. - vlm"));

        const std::vector<std::string> rows = LogRows(*window_);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const std::string row = dir_->path() + "/" + kept[i].toStdString() +
                                    " - nije promijenjena: " + reasons[i].toStdString();
            QVERIFY2(std::count(rows.begin(), rows.end(), row) == 1, row.c_str());
        }
        const std::string count_row =
            "Nije promijenjeno datoteka koje se ne mogu pretvoriti "
            "cijele: " +
            std::to_string(kept.size());
        const auto totals = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
            return row.starts_with("UKUPNO: ");
        });
        QVERIFY(totals != rows.end());
        QVERIFY(totals - rows.begin() >= 2);
        QCOMPARE(*(totals - 2), count_row);
        QVERIFY2(totals->starts_with("UKUPNO: " + std::to_string(converted) + " datotek"),
                 totals->c_str());
        QCOMPARE(ui.lblBrojFiles->text(), QString::number(converted));
    }
    QVERIFY(Untouched());
    QCOMPARE(ReadBytes(dir_->Path("e1.txt")), std::string("5 \x80 \xC8"));
    if (whole_page)
        QCOMPARE(ReadBytes(dir_->Path("plain.txt")), std::string("\xC8"));  // the same in both
}

void RunTest::newControlsHaveNamesTipsAndOverlapNothing() {
    const FrmMain::Controls& ui = window_->ui();
    for (QWidget* control :
         {static_cast<QWidget*>(ui.cmdCheck), static_cast<QWidget*>(ui.chkBackup),
          static_cast<QWidget*>(ui.chkTableCheck)}) {
        QVERIFY(!AccessibleText(control, QAccessible::Name).isEmpty());
        QVERIFY(!control->toolTip().isEmpty());
        QVERIFY(control->isVisible());
        for (QWidget* other :
             window_->face()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == control || !other->isVisible())
                continue;
            QVERIFY2(!other->geometry().intersects(control->geometry()),
                     qPrintable(control->objectName() + " / " + other->objectName()));
        }
    }
    QCOMPARE(ui.cmdCheck->text(), QString::fromUtf8("Pro&vjeri"));
    QCOMPARE(ui.chkBackup->text(), QString::fromUtf8("Sačuvaj k&opije"));
}

// chkWholePage, under the two selectors: enabled while both tables are code pages, off when the
// window opens (the ten-letter job stays the default), and on a run that keeps every sign and
// goes back to the same bytes.
void RunTest::wholePageBoxFollowsTheTablesAndKeepsEverySign() {
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(ui.chkWholePage->parentWidget(), static_cast<QWidget*>(ui.frmOld));
    QCOMPARE(ui.chkWholePage->text(), QString::fromUtf8("&Cijela stranica (svi znakovi)"));
    QCOMPARE(AccessibleText(ui.chkWholePage, QAccessible::Name),
             QString::fromUtf8("Cijela stranica (svi znakovi)"));
    QVERIFY(!ui.chkWholePage->toolTip().isEmpty());
    for (QWidget* other :
         ui.frmOld->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != ui.chkWholePage)
            QVERIFY2(!other->geometry().intersects(ui.chkWholePage->geometry()),
                     qPrintable(other->objectName()));
    }
    QVERIFY(ui.frmOld->rect().contains(ui.chkWholePage->geometry()));
    QVERIFY(!ui.chkWholePage->isChecked());
    QVERIFY(ui.chkWholePage->isEnabled());
    QVERIFY(!window_->host().ReadRunOptions().whole_page);

    // The pairs: enabled for two code pages only.
    struct Pair {
        const char* old_name;
        const char* new_name;
        bool enabled;
    };
    for (const Pair& pair :
         {Pair{"Windows CP-1250", "Unicode UTF-8", false},
          Pair{"Windows CP-1250", "Pravi UTF-8", false},
          Pair{"CROSCII CP-999", "ISO 8859-2", false}, Pair{"MS DOS CP-852", "ISO 8859-2", true},
          Pair{"ISO 8859-2", "ISO 8859-2", true}, Pair{"Windows CP-1250", "ISO 8859-2", true}}) {
        PickItem(ui.cmbOldCP, QString::fromUtf8(pair.old_name));
        PickItem(ui.cmbNewCP, QString::fromUtf8(pair.new_name));
        QVERIFY2(ui.chkWholePage->isEnabled() == pair.enabled,
                 qPrintable(QString::fromUtf8(pair.old_name) + " => " + pair.new_name));
    }
    // Without the letters the frame, the box with it, is off.
    ui.chkCPhide->setChecked(false);
    QVERIFY(!ui.chkWholePage->isEnabled());
    ui.chkCPhide->setChecked(true);
    QVERIFY(ui.chkWholePage->isEnabled());

    // „a“ – 5 € © and Š, there to ISO 8859-2 and back.
    const std::string page = Page(
        "\x84"
        "a\x93 \x96 5 \x80 \xA9 \x8A");
    dir_->Write("a.htm", page);
    // Provjeri of the ten-letter job names the page it would leave with „ “ – € © misread.
    QTest::mouseClick(ui.cmdCheck, Qt::LeftButton);
    const std::vector<std::string> rows = LogRows(*window_);
    const std::string misread = a_ +
                                " - provjera: znakova koji bi u tablici ISO 8859-2 postali drugi "
                                "znak ili nijedan: 5 (prvi U+201E, redak 1, stupac ";
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [&](const std::string& row) { return row.rfind(misread, 0) == 0; }));
    QCOMPARE(ReadBytes(a_), page);
    ui.chkWholePage->setChecked(true);
    QVERIFY(window_->host().ReadRunOptions().whole_page);
    QCOMPARE(ui.chkWholePage->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    StartRun();
    QCOMPARE(ReadBytes(a_),
             std::string("<html><head><meta content=\"text/html; charset=ISO-8859-2\">"
                         "</head><body>&#8222;a&#8220; &#8211; 5 &#8364; &#169; "
                         "\xA9</body></html>"));
    PickItem(ui.cmbOldCP, QString::fromUtf8("ISO 8859-2"));
    PickItem(ui.cmbNewCP, QString::fromUtf8("Windows CP-1250"));
    StartRun();
    QCOMPARE(ReadBytes(a_), page);
    QVERIFY(ui.chkWholePage->isChecked());  // it stays for the next run
}

void RunTest::ownTableItemChecksThenConvertsEachPageFromItsTable() {
    const FrmMain::Controls& ui = window_->ui();
    // A text with each of the ten letters, in two tables.
    const std::string& text = velmora::testing::kTenLetterSentence;
    const auto page = [&](const char* charset, CodePage code_page) {
        return "<meta charset=" + std::string(charset) + ">" +
               Utf8ToCodePage(text, code_page, LackingRule::kRefuse).text;
    };
    const std::string cp1250 =
        dir_->Write("own1250.htm", page("windows-1250", CodePage::kWindows1250));
    const std::string dos = dir_->Write("own852.htm", page("windows-1250", CodePage::kDos852));
    const std::string before_1250 = ReadBytes(cp1250);
    const std::string before_dos = ReadBytes(dos);
    PickItem(ui.cmbOldCP, QString::fromUtf8("Prepoznaj za svaku datoteku"));
    PickItem(ui.cmbNewCP, QString::fromUtf8("Pravi UTF-8"));
    QCOMPARE(ui.txtSearch->toPlainText(), QString());

    // Provjeri: each page's table in its row, the plan at the end, nothing written.
    QTest::mouseClick(ui.cmdCheck, Qt::LeftButton);
    QCOMPARE(ReadBytes(cp1250), before_1250);
    QCOMPARE(ReadBytes(dos), before_dos);
    std::vector<std::string> rows = LogRows(*window_);
    const auto has_row = [&rows](const std::string& start) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.rfind(start, 0) == 0; });
    };
    QVERIFY(has_row("Prepoznaj za svaku datoteku => Pravi UTF-8"));
    const std::string utf8 = "<meta charset=UTF-8>" + text;
    QVERIFY(has_row(dos + " - " + std::to_string(utf8.size()) +
                    " Byte - provjera: iz tablice MS DOS CP-852"));
    QVERIFY(has_row("Plan po tablicama (svaka datoteka iz svoje tablice):"));
    QVERIFY(has_row("MS DOS CP-852: 1 datoteka (za pretvaranje: 1)"));

    // Promijeni: each page from its own table.
    StartRun();
    QCOMPARE(ReadBytes(cp1250), utf8);
    QCOMPARE(ReadBytes(dos), utf8);
    rows = LogRows(*window_);
    QVERIFY(
        has_row(dos + " - " + std::to_string(utf8.size()) + " Byte - iz tablice MS DOS CP-852"));
    QVERIFY(has_row("Po tablicama (svaka datoteka iz svoje tablice):"));
}

QTEST_MAIN(RunTest)
#include "run_test.moc"
