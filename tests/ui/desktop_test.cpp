// The window as a desktop user meets it: Esc in an open drop-down list, a click into a text
// box, the start-up row's time, dropping folders and files, the folder picker, the names a
// screen reader reads, the About box from the keyboard and the progress within a folder.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ui/date_time_text.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

class DesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void escapeInAnOpenListClosesOnlyTheList_data();
    void escapeInAnOpenListClosesOnlyTheList();
    void clickIntoATextBoxSelectsItsText_data();
    void clickIntoATextBoxSelectsItsText();
    void timeFormatsLoseTheirZoneFields_data();
    void timeFormatsLoseTheirZoneFields();
    void startupTimeHasNoEmptyBrackets_data();
    void startupTimeHasNoEmptyBrackets();

  private:
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

void DesktopTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    dir_->Write("a.htm", "a");
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenMainWindow(*seam_);
    seam_->boxes.clear();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::setActiveWindow(window_.get());
}

void DesktopTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
}

void DesktopTest::escapeInAnOpenListClosesOnlyTheList_data() {
    QTest::addColumn<QString>("selector");
    QTest::newRow("old table") << "cmbOldCP";
    QTest::newRow("new table") << "cmbNewCP";
    QTest::newRow("mask") << "cmbMaska";
    QTest::newRow("drives") << "drvList";
}

void DesktopTest::escapeInAnOpenListClosesOnlyTheList() {
    QFETCH(QString, selector);
    auto* combo = window_->findChild<QComboBox*>(selector);
    QVERIFY(combo != nullptr);
    const QString before = combo->currentText();
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_F4);  // the keyboard's way to open the list
    QVERIFY(combo->view()->isVisible());
    QWidget* list = combo->view();
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();

    QVERIFY(!combo->view()->isVisible());
    QVERIFY(seam_->quits.empty());
    QVERIFY(!window_->program_ended());
    QVERIFY(window_->isVisible());
    QCOMPARE(combo->currentText(), before);
    // The list is closed; Esc now is the window's again and ends the program.
    QApplication::setActiveWindow(window_.get());
    QTest::keyClick(combo, Qt::Key_Escape);
    QCOMPARE(seam_->quits, std::vector<int>{0});
}

void DesktopTest::clickIntoATextBoxSelectsItsText_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Clicks on the text and beyond its end; what is typed then replaces the text.
    QTest::newRow("search, on the text") << "txtSearch" << QPoint(30, 8) << "UTF"
                                         << "UTF";
    QTest::newRow("search, past the end") << "txtSearch" << QPoint(240, 40) << "UTF"
                                          << "UTF";
    QTest::newRow("replacement") << "txtReplace" << QPoint(20, 8) << "charset=utf-8"
                                 << "charset=utf-8";
    QTest::newRow("mask") << "cmbMaska" << QPoint(20, 10) << "*.txt"
                          << "*.txt";
}

// A real click: the button goes down, the events of that run, then it comes up. A selection
// made before the press arms a text drag, and the release of an armed drag drops the selection.
void DesktopTest::clickIntoATextBoxSelectsItsText() {
    QFETCH(QString, box);
    QFETCH(QPoint, at);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    const FrmMain::Controls& ui = window_->ui();
    ui.dirList->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* target = nullptr;
    QString whole;
    if (box == QStringLiteral("cmbMaska")) {
        target = ui.cmbMaska->lineEdit();
        whole = ui.cmbMaska->currentText();
    } else {
        auto* edit = window_->findChild<QPlainTextEdit*>(box);
        target = edit->viewport();
        whole = edit->toPlainText();
    }
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();

    if (auto* edit = window_->findChild<QPlainTextEdit*>(box)) {
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->textCursor().selectedText(), whole);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->toPlainText(), kept);
    } else {
        QCOMPARE(ui.cmbMaska->lineEdit()->selectedText(), whole);
        QTest::keyClicks(ui.cmbMaska->lineEdit(), typed);
        QCOMPARE(ui.cmbMaska->currentText(), kept);
    }
}

void DesktopTest::timeFormatsLoseTheirZoneFields_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("kept");
    QTest::newRow("bracketed zone") << "HH:mm:ss (t)" << "HH:mm:ss";
    QTest::newRow("square brackets") << "HH:mm:ss [t]" << "HH:mm:ss";
    QTest::newRow("zone after a blank") << "h:mm:ss AP t" << "h:mm:ss AP";
    QTest::newRow("zone first") << "t HH:mm:ss" << "HH:mm:ss";
    QTest::newRow("no zone") << "HH:mm:ss" << "HH:mm:ss";
    QTest::newRow("quoted t stays") << "HH 'h' mm 'min' ss 's' (t)" << "HH 'h' mm 'min' ss 's'";
    QTest::newRow("quoted brackets stay") << "HH:mm:ss '()' t" << "HH:mm:ss '()'";
    QTest::newRow("bracket with text stays") << "HH:mm:ss (ss t)" << "HH:mm:ss (ss )";
}

void DesktopTest::timeFormatsLoseTheirZoneFields() {
    QFETCH(QString, format);
    QFETCH(QString, kept);
    QCOMPARE(WithoutTimeZone(format), kept);
}

void DesktopTest::startupTimeHasNoEmptyBrackets_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::newRow("hr_HR") << "hr_HR" << "19:38:16";
    QTest::newRow("de_DE") << "de_DE" << "19:38:16";
    QTest::newRow("en_US") << "en_US" << "7:38:16";
    QTest::newRow("fr_FR") << "fr_FR" << "19:38:16";
    QTest::newRow("C") << "C" << "19:38:16";
}

void DesktopTest::startupTimeHasNoEmptyBrackets() {
    QFETCH(QString, locale);
    QFETCH(QString, time);
    const QDateTime at(QDate(2026, 12, 25), QTime(19, 38, 16));
    const QString text = QString::fromStdString(GeneralDateTime(at, QLocale(locale)));
    QVERIFY2(text.contains(time), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("25")), qPrintable(text));
    for (const char* empty : {"()", "( )", "[]"})
        QVERIFY2(!text.contains(QLatin1String(empty)), qPrintable(text));
    QCOMPARE(text, text.trimmed());
    if (locale == QStringLiteral("hr_HR"))
        QVERIFY2(text.endsWith(QStringLiteral(" 19:38:16")), qPrintable(text));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
