// The log window: its controls, the selection rule, delete, save, hiding and showing.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "ui/frm_log.h"
#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// Tests pick these rows by index, so order matters. Row 2 holds the separator " - " twice and
// letters outside ASCII, row 3 begins with it, and row 4 has none. The total in row 4 is 120 + 7 =
// 127.
const QStringList kRows = {
    "Velmora    22.12.2025. 10:00:00",
    "/data/a.htm - 120 Byte",
    QString::fromUtf8("/data/čaša - nova.htm - 7 Byte"),
    " - starts with the separator",
    "UKUPNO: 2 datoteke = 127 Byte",
};

// Gives the texts in list order, so one QCOMPARE checks the number of rows, their order and their
// content together.
QStringList Shown(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The rows a list holds after the rows all were appended: all of them while they fit; else a first
// row that counts the dropped ones, and the newest rows.
QStringList KeptRows(const QStringList& all) {
    const qsizetype max = static_cast<qsizetype>(kMaxLogRows);
    if (all.size() <= max)
        return all;
    const qsizetype dropped = all.size() - (max - 1);
    return QStringList{
               QString::fromStdString(DroppedRowsRow(static_cast<unsigned long long>(dropped)))} +
           all.mid(dropped);
}

}  // namespace

class LogWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void initialState();
    void selectionRule();
    void deleteSelectedRows();
    void deleteAllRowsWhenChkLogIsOff();
    void saveSelectedRowsWithoutSizes();
    void saveNameRules_data();
    void saveNameRules();
    void failedSaveIsReportedAndTheListSurvives();
    void hidingKeepsTheRowsAndAppendsGoOn();
    void batchOfRowsLeavesTheNewestRows_data();
    void batchOfRowsLeavesTheNewestRows();
    void failedSaveBoxIsOverTheLogWindow();
    void longRowsScrollSideways();
    void wideningTheWindowWidensTheList();
    void newRowsScrollIntoView();
    void rowsGivenWhileHiddenLeaveTheListAsShownBatches_data();
    void rowsGivenWhileHiddenLeaveTheListAsShownBatches();
    void droppedRowsAreCountedInTheFirstRowAndTheSave_data();
    void droppedRowsAreCountedInTheFirstRowAndTheSave();

  private:
    // Appends row by row through the single-row Append(). Row numbers in the list match the
    // indexes of kRows when the list was empty before.
    void Fill() {
        for (const QString& row : kRows)
            log_->Append(row);
    }
    // Adds to the selection rather than replacing it: after Select({1}) and Select({2}) both rows
    // are selected. The rows must exist, since item() gives null for a row outside the list.
    void Select(std::initializer_list<int> rows) {
        for (int row : rows)
            log_->ui().lstLog->item(row)->setSelected(true);
    }

    // The order of declaration matters: members are destroyed in reverse, so the window would go
    // before the seam and the folder it was built with, even without cleanup().
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmLog> log_;
};

// The folder becomes the current one before the window is built, and the window also gets its
// path. When a QVERIFY fails here, Qt Test skips the test function.
void LogWindowTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    seam_ = std::make_unique<RecordingSeam>();
    log_ = std::make_unique<FrmLog>(*seam_, dir_->path());
}

// Takes things down in the reverse order of init(): the window first, because it was built with
// the seam and the folder's path.
void LogWindowTest::cleanup() {
    log_.reset();
    seam_.reset();
    dir_.reset();
}

// With no rows there is no selection, so chkLog starts both unchecked and disabled. The texts are
// compared exactly, including the space at the end of the group title and the "&" that marks the
// shortcut letter of a button.
void LogWindowTest::initialState() {
    const FrmLog::Controls& ui = log_->ui();
    QCOMPARE(log_->windowTitle(), QString("vlm - log datoteka"));
    QVERIFY(log_->isHidden());
    QCOMPARE(ui.lstLog->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(ui.lstLog->count(), 0);
    QCOMPARE(ui.fraSaveLog->title(), QString("Opcije spremanja "));
    QCOMPARE(ui.chkByte->text(), QString::fromUtf8("Veličina datoteke uz ime"));
    QVERIFY(ui.chkByte->isChecked());
    QCOMPARE(ui.chkLog->text(), QString::fromUtf8("Samo označene redove"));
    QVERIFY(!ui.chkLog->isChecked());
    QVERIFY(!ui.chkLog->isEnabled());
    QCOMPARE(ui.lblLogName->text(), QString("Ime log datoteke:"));
    QCOMPARE(ui.txtLog->text(), QString("vlm-log.txt"));
    QCOMPARE(ui.cmdCancel->text(), QString("&Zatvori"));
    QCOMPARE(ui.cmdObrisi->text(), QString::fromUtf8("&Obriši"));
    QCOMPARE(ui.cmdSpremi->text(), QString("&Spremi"));
}

// The rule under test: a selection enables and checks chkLog, an empty one disables and unchecks
// it.
void LogWindowTest::selectionRule() {
    Fill();
    const FrmLog::Controls& ui = log_->ui();
    Select({1});
    QVERIFY(ui.chkLog->isEnabled());
    QVERIFY(ui.chkLog->isChecked());

    // Unchecked by hand, then any change of the selection checks it again.
    ui.chkLog->setChecked(false);
    // Row 1 is still selected here, so this goes from one selected row to two. The rule must react
    // to every change, not just to the step from none to some.
    Select({2});
    QVERIFY(ui.chkLog->isChecked());

    ui.lstLog->clearSelection();
    QVERIFY(!ui.chkLog->isEnabled());
    QVERIFY(!ui.chkLog->isChecked());

    // Appending rows leaves it alone.
    Select({0});
    ui.chkLog->setChecked(false);
    // Row 0 stays selected while the row is added. If appending ran the selection rule, chkLog
    // would be checked again and the user's choice would be lost in the middle of a run.
    log_->Append("new row");
    QVERIFY(!ui.chkLog->isChecked());
    QVERIFY(ui.chkLog->isEnabled());
}

// The selection has checked chkLog, so the button removes just the selected rows. Rows 1 and 3 are
// not neighbours: a loop that removed row 1 and then went on with the old index 3 would take
// kRows[4]. Their removal empties the selection, which turns chkLog off again.
void LogWindowTest::deleteSelectedRows() {
    Fill();
    Select({1, 3});
    QTest::mouseClick(log_->ui().cmdObrisi, Qt::LeftButton);
    QCOMPARE(Shown(log_->ui().lstLog), QStringList({kRows[0], kRows[2], kRows[4]}));
    QVERIFY(!log_->ui().chkLog->isEnabled());
    QVERIFY(!log_->ui().chkLog->isChecked());
}

// With chkLog unchecked the selection counts for nothing: row 2 is selected, yet all five rows go.
// Deleting the selected row also leaves chkLog disabled.
void LogWindowTest::deleteAllRowsWhenChkLogIsOff() {
    Fill();
    Select({2});
    log_->ui().chkLog->setChecked(false);
    QTest::mouseClick(log_->ui().cmdObrisi, Qt::LeftButton);
    QCOMPARE(log_->ui().lstLog->count(), 0);
    QVERIFY(!log_->ui().chkLog->isEnabled());
}

// Row 2 is cut at its first separator, so "/data/čaša - nova.htm - 7 Byte" becomes "/data/čaša"
// and loses part of the name too. Row 3 becomes an empty line and row 4, without a separator,
// stays whole. In Windows-1250 č is E8 and š is 9A. The expected literal is split after each hex
// escape because the letter "a" that follows is a hex digit and would be read as part of the
// escape.
void LogWindowTest::saveSelectedRowsWithoutSizes() {
    Fill();
    Select({2, 3, 4});
    log_->ui().chkByte->setChecked(false);
    QTest::mouseClick(log_->ui().cmdSpremi, Qt::LeftButton);
    QVERIFY(seam_->boxes.empty());
    // Cut at the first " - "; a row beginning with it is an empty line; Windows-1250, CR LF.
    QCOMPARE(ReadBytes(dir_->path() + "/vlm-log.txt"),
             std::string("/data/\xE8"
                         "a\x9A"
                         "a\r\n\r\nUKUPNO: 2 datoteke = 127 Byte\r\n"));
    // The list, its selection and the boxes stay as they were.
    QCOMPARE(log_->ui().lstLog->selectedItems().size(), 3);
    QVERIFY(log_->ui().chkLog->isChecked());
    QCOMPARE(log_->ui().lstLog->count(), kRows.size());
}

// The text ".txt" is added when the typed text holds no dot anywhere, and the field then shows the
// name that was used. An empty field therefore gives a file named just ".txt".
void LogWindowTest::saveNameRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("file");
    QTest::newRow("no dot") << "mojlog"
                            << "mojlog.txt"
                            << "mojlog.txt";
    QTest::newRow("empty") << ""
                           << ".txt"
                           << ".txt";
    // The dot is looked for in the whole text, folders included: "logs.d/run" counts as having one
    // and is saved without an extension.
    QTest::newRow("dot in a folder only") << "logs.d/run"
                                          << "logs.d/run"
                                          << "logs.d/run";
    QTest::newRow("with extension") << "run.log"
                                    << "run.log"
                                    << "run.log";
}

void LogWindowTest::saveNameRules() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, file);
    // The folder is made for every data row, though just one needs it, because saving does not
    // create missing folders.
    dir_->MakeFolder("logs.d");
    Fill();
    log_->ui().txtLog->setText(typed);
    QTest::mouseClick(log_->ui().cmdSpremi, Qt::LeftButton);
    QVERIFY(seam_->boxes.empty());
    QCOMPARE(log_->ui().txtLog->text(), shown);
    // Nothing is selected, so chkLog is off and all rows are saved; chkByte is on, so the sizes
    // stay. The start and the end of the file are enough to show both.
    const std::string bytes = ReadBytes(dir_->path() + "/" + file.toStdString());
    QVERIFY(bytes.starts_with("Velmora    22.12.2025. 10:00:00\r\n/data/a.htm - 120 Byte\r\n"));
    QVERIFY(bytes.ends_with("UKUPNO: 2 datoteke = 127 Byte\r\n"));
}

// The folder in the name does not exist, so the file cannot be created. Row 1 is selected
// beforehand to show that a failed save leaves chkLog and the rows as they were.
void LogWindowTest::failedSaveIsReportedAndTheListSurvives() {
    Fill();
    Select({1});
    log_->ui().txtLog->setText("no-such-folder/log.txt");
    QTest::mouseClick(log_->ui().cmdSpremi, Qt::LeftButton);
    // This must come before boxes[0] is read: a failed QCOMPARE leaves the function, so an empty
    // vector is never indexed.
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    const RecordedBox& box = seam_->boxes[0];
    QCOMPARE(box.icon, MessageIcon::kError);
    QCOMPARE(box.title, std::string("Orva. Velmora"));
    QVERIFY2(box.text.find("no-such-folder/log.txt") != std::string::npos, box.text.c_str());
    QVERIFY(box.text.find("nije spremljena") != std::string::npos);
    QCOMPARE(Shown(log_->ui().lstLog), kRows);
    QVERIFY(log_->ui().chkLog->isChecked());
    // The failed save must not have created the folder on its way.
    QVERIFY(!std::filesystem::exists(dir_->path() + "/no-such-folder"));
}

void LogWindowTest::hidingKeepsTheRowsAndAppendsGoOn() {
    // This test needs the log window that belongs to a main window, so it leaves log_ alone. The
    // seam is declared first and so outlives the window opened with it.
    RecordingSeam seam;
    auto window = OpenMainWindow(seam);
    FrmLog& log = window->log_window();
    // The row goes in through the run host while the log window has never been shown; it must
    // already be there when cmdLog opens the window.
    window->host().AppendLog("while hidden");
    QVERIFY(log.isHidden());

    QTest::mouseClick(window->findChild<QPushButton*>("cmdLog"), Qt::LeftButton);
    QVERIFY(log.isVisible());
    QCOMPARE(Shown(log.ui().lstLog), QStringList({"while hidden"}));
    log.ui().lstLog->item(0)->setSelected(true);

    // The close control hides the window like cmdCancel; nothing of it is lost.
    log.close();
    QVERIFY(log.isHidden());
    // Closing the log window must not count as the end of the program, which belongs to the main
    // window.
    QVERIFY(!window->program_ended());
    window->host().AppendLog("appended later");
    log.ShowLog();
    QTest::mouseClick(log.ui().cmdCancel, Qt::LeftButton);
    QVERIFY(log.isHidden());
    log.ShowLog();
    QCOMPARE(Shown(log.ui().lstLog), QStringList({"while hidden", "appended later"}));
    QVERIFY(log.ui().lstLog->item(0)->isSelected());
    QVERIFY(log.ui().chkLog->isChecked());
}

// The last three rows go past the limit. With max - 2 old rows and 5 new ones the total is max +
// 3, so the three oldest go. With 10 old rows and max + 4 new ones, all the old rows and the first
// four of the batch go.
void LogWindowTest::batchOfRowsLeavesTheNewestRows_data() {
    const int max = static_cast<int>(kMaxLogRows);
    QTest::addColumn<int>("old_rows");
    QTest::addColumn<int>("new_rows");
    QTest::newRow("room for all") << 3 << 2;
    QTest::newRow("full list, one more row") << max << 1;
    QTest::newRow("nearly full, three too many") << max - 2 << 5;
    QTest::newRow("batch longer than the list") << 10 << max + 4;
}

void LogWindowTest::batchOfRowsLeavesTheNewestRows() {
    QFETCH(int, old_rows);
    QFETCH(int, new_rows);
    QStringList old_texts, new_texts;
    for (int i = 0; i < old_rows; ++i)
        old_texts << QString("old %1").arg(i);
    for (int i = 0; i < new_rows; ++i)
        new_texts << QString("new %1").arg(i);
    QListWidget* list = log_->ui().lstLog;
    list->addItems(old_texts);
    Select({0});
    QVERIFY(log_->ui().chkLog->isChecked());

    log_->Append(new_texts);
    // As many single appends would leave it: the newest rows, as many as the list holds with its
    // first row that counts the others.
    const QStringList all = old_texts + new_texts;
    QCOMPARE(Shown(list), KeptRows(all));
    QVERIFY(list->count() <= static_cast<int>(kMaxLogRows));
    // Dropping the oldest rows is no selection change of the user's.
    QVERIFY(log_->ui().chkLog->isChecked());
    if (all.size() <= static_cast<qsizetype>(kMaxLogRows))
        QVERIFY(list->item(0)->isSelected());
}

void LogWindowTest::failedSaveBoxIsOverTheLogWindow() {
    Fill();
    log_->ui().txtLog->setText("no-such-folder/log.txt");
    QTest::mouseClick(log_->ui().cmdSpremi, Qt::LeftButton);
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    // The box must belong to the log window. The cast gives both sides the type QWidget*, which
    // QCOMPARE needs to compare them.
    QCOMPARE(seam_->boxes[0].owner, static_cast<QWidget*>(log_.get()));
}

void LogWindowTest::longRowsScrollSideways() {
    const QString long_row = QStringLiteral("/arhiva/") + QString(40, QLatin1Char('x')) +
                             QStringLiteral("/") +
                             QString::fromUtf8("čćđšž-stranica-s-vrlo-dugim-imenom-") +
                             QString(120, QLatin1Char('y')) + QStringLiteral(".htm - 1234 Byte");
    // The list shown with short rows; a long one comes in a run, among short ones.
    log_->Append(QStringLiteral("Velmora    22.12.2025. 10:00:00"));
    log_->ShowLog();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
    QListWidget* list = log_->ui().lstLog;
    // Lets the list lay itself out with a short row first. The long row then has to widen a list
    // that already has a width, and the short row after it must not narrow it again.
    QApplication::processEvents();
    log_->Append(long_row);
    log_->Append(QStringLiteral("/a.htm - 1 Byte"));
    QApplication::processEvents();
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    // The row is as wide as its whole text: nothing is cut off with an ellipsis.
    QVERIFY(list->visualItemRect(list->item(1)).width() >=
            list->fontMetrics().horizontalAdvance(long_row));
    // Scrolled fully to the right, the row's right edge must lie inside the viewport, so the end
    // of the text can be reached.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QVERIFY(list->visualItemRect(list->item(1)).right() <= list->viewport()->width());
}

void LogWindowTest::wideningTheWindowWidensTheList() {
    log_->ShowLog();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
    const FrmLog::Controls& ui = log_->ui();
    // At its first size, the classic places.
    QCOMPARE(ui.lstLog->geometry(), QRect(0, 0, 320, 236));
    QCOMPARE(ui.cmdSpremi->geometry(), QRect(230, 328, 84, 26));
    QCOMPARE(ui.txtLog->geometry(), QRect(6, 328, 214, 24));
    // The window becomes 140 higher than its minimum of 360. The list takes all of it, 236 + 140 =
    // 376, and the full width. The controls below move down by the same 140, from 328 to 468, and
    // keep their size and left edge.
    log_->resize(700, 500);
    QApplication::processEvents();
    QCOMPARE(ui.lstLog->geometry(), QRect(0, 0, 700, 376));
    QCOMPARE(ui.fraSaveLog->geometry().topLeft(), QPoint(6, 382));
    QCOMPARE(ui.cmdSpremi->geometry(), QRect(230, 468, 84, 26));
    QCOMPARE(ui.txtLog->geometry(), QRect(6, 468, 214, 24));
    QCOMPARE(log_->minimumSize(), QSize(320, 360));
}

void LogWindowTest::newRowsScrollIntoView() {
    // The window is shown before the rows arrive, so this covers following the end in a visible
    // list, first after a batch of 200 and then after a single row.
    log_->ShowLog();
    QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
    QListWidget* list = log_->ui().lstLog;
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("/data/%1.htm - 10 Byte").arg(i);
    log_->Append(rows);
    log_->Append(QStringLiteral("UKUPNO: 200 datoteka = 2000 Byte"));
    QApplication::processEvents();
    // The rectangle is in viewport coordinates, so it lies inside the viewport's own rectangle
    // when the last row is fully visible.
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    QVERIFY(list->viewport()->rect().contains(last));

    // A user who scrolled back to read stays where he is.
    list->scrollToTop();
    log_->Append(QStringLiteral("/data/new.htm - 10 Byte"));
    QApplication::processEvents();
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

// In the last data row the total is 2 + (max - 3) + 5 = max + 4. The four oldest go: both old
// rows, the long row at index 2 and the one after it.
void LogWindowTest::rowsGivenWhileHiddenLeaveTheListAsShownBatches_data() {
    const int max = static_cast<int>(kMaxLogRows);
    QTest::addColumn<int>("old_rows");        // given while both windows are shown
    QTest::addColumn<bool>("scrolled_away");  // the user scrolled to the top before hiding
    QTest::addColumn<QList<int>>("batches");  // the sizes of the batches given while hidden
    QTest::addColumn<int>("long_in");         // the batch that starts with a long row; -1: none
    QTest::newRow("at the end, a long row") << 200 << false << QList<int>{3, 40, 1, 120} << 1;
    QTest::newRow("scrolled away, a long row") << 200 << true << QList<int>{50, 50} << 0;
    QTest::newRow("short rows only") << 5 << false << QList<int>{1, 1, 300} << -1;
    QTest::newRow("from an empty list") << 0 << false << QList<int>{1, 30} << 0;
    // The long row is dropped from the full list before the window shows again: the list is
    // as wide as when every batch was measured as it came.
    QTest::newRow("long row dropped while hidden") << 2 << false << QList<int>{max - 3, 5} << 0;
}

// A hidden window measures its rows and follows its end once, when it shows: that leaves the
// rows, their width and the list's place as a window shown all along has them after the same
// batches, and the rows are in the list at once.
void LogWindowTest::rowsGivenWhileHiddenLeaveTheListAsShownBatches() {
    QFETCH(int, old_rows);
    QFETCH(bool, scrolled_away);
    QFETCH(QList<int>, batches);
    QFETCH(int, long_in);
    const QString long_row = QStringLiteral("/arhiva/") + QString(60, QLatin1Char('w')) +
                             QString::fromUtf8("/čćđšž-") + QString(90, QLatin1Char('m')) +
                             QStringLiteral(".htm - 1234 Byte");
    FrmLog shown_all_along(*seam_, dir_->path());
    FrmLog& hidden = *log_;
    QStringList old_texts;
    for (int i = 0; i < old_rows; ++i)
        old_texts << QStringLiteral("/data/old%1.htm - 10 Byte").arg(i);
    for (FrmLog* log : {&shown_all_along, &hidden}) {
        log->ShowLog();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        log->Append(old_texts);
        QApplication::processEvents();
        if (scrolled_away)
            log->ui().lstLog->scrollToTop();
    }
    hidden.hide();
    QApplication::processEvents();

    QStringList all = old_texts;
    for (int batch = 0; batch < batches.size(); ++batch) {
        QStringList rows;
        for (int i = 0; i < batches[batch]; ++i)
            rows << QStringLiteral("/data/%1/%2.htm - 10 Byte").arg(batch).arg(i);
        if (batch == long_in)
            rows[0] = long_row;
        all += rows;
        for (FrmLog* log : {&shown_all_along, &hidden})
            log->Append(rows);
        QApplication::processEvents();
    }
    const QStringList expected = KeptRows(all);
    QCOMPARE(Shown(hidden.ui().lstLog), expected);  // before it shows
    if (long_in >= 0 && all.size() > static_cast<qsizetype>(kMaxLogRows))
        QVERIFY(!expected.contains(long_row));

    hidden.ShowLog();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    QApplication::processEvents();
    const QListWidget* reference = shown_all_along.ui().lstLog;
    const QListWidget* list = hidden.ui().lstLog;
    QCOMPARE(Shown(list), expected);
    QCOMPARE(list->horizontalScrollBar()->maximum(), reference->horizontalScrollBar()->maximum());
    QCOMPARE(list->verticalScrollBar()->maximum(), reference->verticalScrollBar()->maximum());
    QCOMPARE(list->verticalScrollBar()->value(), reference->verticalScrollBar()->value());
    QCOMPARE(list->visualItemRect(list->item(0)), reference->visualItemRect(reference->item(0)));
    if (long_in >= 0)
        QVERIFY(list->visualItemRect(list->item(0)).width() >=
                list->fontMetrics().horizontalAdvance(long_row));
    // Rows as wide as a long one reach past the viewport's right edge; what counts is the height.
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    QCOMPARE(last.top() >= 0 && last.bottom() < list->viewport()->height(), !scrolled_away);
}

void LogWindowTest::droppedRowsAreCountedInTheFirstRowAndTheSave_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("log window hidden") << false;
    QTest::newRow("log window shown") << true;
}

// A check run over many more files than the list holds, row by row as a run gives them: the
// list then begins with a row that says how many of the oldest rows are not there, and a file
// saved from it says so in its first line. Deleting that row, or all rows, counts afresh.
void LogWindowTest::droppedRowsAreCountedInTheFirstRowAndTheSave() {
    QFETCH(bool, shown);
    if (shown) {
        log_->ShowLog();
        QVERIFY(QTest::qWaitForWindowExposed(log_.get()));
    }
    const int max = static_cast<int>(kMaxLogRows);
    QStringList all{"Velmora    22.12.2025. 10:00:00", "", "------------------------------------"};
    for (int i = 0; i < 40000; ++i)
        all << QStringLiteral("/data/%1.htm - 10 Byte - provjera: slova 1, tekstova 1").arg(i);
    for (int from = 0; from < all.size(); from += 128)
        log_->Append(all.mid(from, 128));
    QListWidget* list = log_->ui().lstLog;
    QCOMPARE(list->count(), max);
    const int dropped = static_cast<int>(all.size()) - (max - 1);
    QCOMPARE(list->item(0)->text(),
             QString::fromUtf8("Izostavljeno najstarijih redova: %1 (lista drži najviše 32767 "
                               "redova)")
                 .arg(dropped));
    QCOMPARE(Shown(list), KeptRows(all));

    log_->ui().txtLog->setText("full.txt");
    log_->SaveRows();
    const std::string saved = ReadBytes(dir_->path() + "/full.txt");
    const std::string first_line = "Izostavljeno najstarijih redova: " + std::to_string(dropped) +
                                   " (lista dr\x9E"
                                   "i najvi\x9A"
                                   "e 32767 redova)\r\n";  // Windows-1250
    QVERIFY2(saved.starts_with(first_line), saved.substr(0, 80).c_str());
    QCOMPARE(std::count(saved.begin(), saved.end(), '\n'), static_cast<long>(max));

    // One row more: the count grows, the first row stays the first.
    log_->Append(QStringLiteral("UKUPNO: 40000 datoteka = 400 000 Byte"));
    QCOMPARE(list->count(), max);
    QVERIFY(list->item(0)->text().contains(QString::number(dropped + 1)));
    QCOMPARE(list->item(max - 1)->text(), QStringLiteral("UKUPNO: 40000 datoteka = 400 000 Byte"));

    // The user deletes that row: the rows dropped from now on are counted from nothing.
    list->item(0)->setSelected(true);
    log_->DeleteRows();
    QCOMPARE(list->count(), max - 1);
    log_->Append(QStringList{"a", "b", "c"});
    QCOMPARE(list->count(), max);
    QCOMPARE(list->item(0)->text(),
             QString::fromUtf8("Izostavljeno najstarijih redova: 3 (lista drži najviše 32767 "
                               "redova)"));
    QCOMPARE(list->item(max - 1)->text(), QStringLiteral("c"));

    // All rows deleted: the list starts again with no such row.
    log_->DeleteRows();
    QCOMPARE(list->count(), 0);
    log_->Append(QStringList{"x"});
    QCOMPARE(Shown(list), QStringList{"x"});
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(LogWindowTest)
#include "log_window_test.moc"
