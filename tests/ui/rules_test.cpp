// The rules of the option boxes, the selection handlers with their boxes, the text boxes'
// conversion to 8-bit text, and the focus rule.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

// Drives the main window as a user would, through its check boxes, selectors and text boxes, and
// reads the outcome back from the controls, from the window's letter tables and from the run
// options the host would hand to a run. No run is started here. Each test gets a fresh window in a
// fresh scratch folder, so the expected texts lean on the opening state: Windows CP-1250 to ISO
// 8859-2, with both switches on. Functions ending in _data supply the rows for the test of the
// same name, which fetches them by column name.
class RulesTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest finds init and cleanup by name and runs them around each test function, and around
    // each row of one that has data.
    void init();
    void cleanup();

    void searchReplaceOffAndOnBringsBackTheHeaders();
    void letterConversionOffAndOn();
    void tagMode();
    void captionColours_data();
    void captionColours();
    void selectionHandlers_data();
    void selectionHandlers();
    void choosingTheSameTableAgainReplacesTypedText();
    void keyboardChoiceRunsTheHandler();
    void boxesGiveWindows1250WithCrLf();
    void focusSelectsTheWholeText();

  private:
    // Declared in the order they are built: the window is opened on the seam, so it must be
    // destroyed before the seam.
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

void RulesTest::init() {
    dir_ = std::make_unique<TempTree>();
    // The folder is entered before the window opens, because the window's start folder is expected
    // to be this one.
    QVERIFY(dir_->EnterAsCurrentFolder());
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenMainWindow(*seam_);
}

void RulesTest::cleanup() {
    // Reverse of init: the window goes while the seam it was given still exists, and the folder
    // goes last.
    window_.reset();
    seam_.reset();
    dir_.reset();
}

void RulesTest::searchReplaceOffAndOnBringsBackTheHeaders() {
    const FrmMain::Controls& ui = window_->ui();
    // Typed texts differ from the headers, so the check after switching back on can tell a header
    // put back by the tables from typed text merely restored.
    ui.txtSearch->setPlainText("typed search");
    ui.txtReplace->setPlainText("typed replacement");
    ui.chkCase->setChecked(true);

    ui.chkSRhide->setChecked(false);
    QVERIFY(ui.txtSearch->toPlainText().isEmpty());
    QVERIFY(ui.txtReplace->toPlainText().isEmpty());
    for (QWidget* off : {static_cast<QWidget*>(ui.lblFind), static_cast<QWidget*>(ui.lblReplace),
                         static_cast<QWidget*>(ui.txtSearch), static_cast<QWidget*>(ui.txtReplace),
                         static_cast<QWidget*>(ui.chkCase)})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(ui.chkCase->isChecked());  // disabled, value kept

    // A choice while the switch is off empties the box of its side.
    PickItem(ui.cmbOldCP, "Unicode UTF-8");
    QVERIFY(ui.txtSearch->toPlainText().isEmpty());

    ui.chkSRhide->setChecked(true);
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=utf-8"));
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=ISO-8859-2"));
    // Entry 1 is the first letter, Č (U+010C, decimal 268). The table chosen while the switch was
    // off therefore counts in full, though its header could not be shown then.
    QCOMPARE(window_->tables().from_table[1], std::string("&#268;"));
    for (QWidget* on : {static_cast<QWidget*>(ui.lblFind), static_cast<QWidget*>(ui.lblReplace),
                        static_cast<QWidget*>(ui.txtSearch), static_cast<QWidget*>(ui.txtReplace),
                        static_cast<QWidget*>(ui.chkCase)})
        QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
}

void RulesTest::letterConversionOffAndOn() {
    const FrmMain::Controls& ui = window_->ui();
    // Kept to prove that hiding and showing the previews leaves their texts as they were.
    const QString old_preview = ui.lblPreview[0]->text();
    const QString new_preview = ui.lblPreview[1]->text();
    ui.chkCPhide->setChecked(false);
    QVERIFY(!ui.frmOld->isEnabled());
    QVERIFY(!ui.cmbOldCP->isEnabled());
    QVERIFY(!ui.cmbNewCP->isEnabled());
    // isHidden reads the widget's own hidden state, so it can tell these labels apart even when
    // the window itself is not on the screen.
    QVERIFY(ui.Label2->isHidden());
    QVERIFY(ui.lblPreview[0]->isHidden());
    QVERIFY(ui.lblPreview[1]->isHidden());
    QVERIFY(ui.chkCPhide->isEnabled());  // the switch itself stays usable
    // The two switches are independent: without letter conversion the search text stays and is
    // still usable.
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=windows-1250"));
    QVERIFY(!window_->host().ReadRunOptions().convert_letters);

    ui.chkCPhide->setChecked(true);
    QVERIFY(ui.frmOld->isEnabled() && ui.cmbOldCP->isEnabled() && ui.cmbNewCP->isEnabled());
    QVERIFY(!ui.Label2->isHidden() && !ui.lblPreview[0]->isHidden());
    QCOMPARE(ui.lblPreview[0]->text(), old_preview);
    QCOMPARE(ui.lblPreview[1]->text(), new_preview);
}

void RulesTest::tagMode() {
    const FrmMain::Controls& ui = window_->ui();
    // Checked first so that the later test of a hidden but still checked box means something;
    // chkSRhide is already on when the window opens.
    ui.chkCase->setChecked(true);
    ui.chkTag->setChecked(true);
    QCOMPARE(ui.chkTag->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(!ui.frmTag->isHidden());
    QCOMPARE(ui.cmdChange->text(), QString("&Ukloni"));
    QVERIFY(ui.chkCase->isHidden());
    QVERIFY(ui.chkSRhide->isHidden());
    QVERIFY(ui.chkCase->isChecked() && ui.chkSRhide->isChecked());
    QCOMPARE(ui.lblWarning->text(), QString("OPREZ !"));
    QCOMPARE(ui.lblTags->text(), QString("Uklanjaju se svi HTML tagovi !"));
    // The warning covers the labels and boxes of the frame, not its last row.
    QVERIFY(ui.frmTag->geometry().contains(ui.txtSearch->geometry()));
    QVERIFY(ui.frmTag->geometry().contains(ui.txtReplace->geometry()));
    QVERIFY(!ui.frmTag->geometry().intersects(ui.chkTag->geometry()));
    const RunOptions tag_options = window_->host().ReadRunOptions();
    QVERIFY(tag_options.strip_tags);
    // Hiding the box and switching the search off are separate options: tag mode clears only the
    // first, so search_replace stays true below.
    QVERIFY(!tag_options.search_box_shown);
    QVERIFY(tag_options.search_replace);

    ui.chkTag->setChecked(false);
    QCOMPARE(ui.chkTag->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QVERIFY(ui.frmTag->isHidden());
    QCOMPARE(ui.cmdChange->text(), QString("&Promijeni"));
    QVERIFY(!ui.chkCase->isHidden() && !ui.chkSRhide->isHidden());
    QVERIFY(window_->host().ReadRunOptions().search_box_shown);
}

void RulesTest::captionColours_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("chkCase") << "chkCase";
    QTest::newRow("chkSubfolder") << "chkSubfolder";
    QTest::newRow("chkTag") << "chkTag";
}

void RulesTest::captionColours() {
    QFETCH(QString, box);
    // Found by object name, so renaming an object in the window breaks the row that names it.
    auto* check = window_->findChild<QCheckBox*>(box);
    QVERIFY(check != nullptr);
    check->setChecked(true);
    QCOMPARE(check->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    check->setChecked(false);
    QCOMPARE(check->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

void RulesTest::selectionHandlers_data() {
    QTest::addColumn<bool>("old_side");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("box");
    // The preview shows the table's bytes as Windows-1250 would read them: Č is AC in CP-852, and
    // AC reads as ¬. This table has no charset header, so its box ends up empty.
    QTest::newRow("old DOS 852") << true << "MS DOS CP-852" << QString::fromUtf8("¬źŹ†ŃĐćç¦§")
                                 << "";
    // Here the numbers are Unicode code points, such as 268 for Č.
    QTest::newRow("old UTF-8") << true << "Unicode UTF-8"
                               << "&#268;&#269;&#262;&#263;&#272;&#273;&#352;&#353;&#381;&#382;"
                               << "charset=utf-8";
    QTest::newRow("old CROSCII") << true << "CROSCII CP-999"
                                 << "^~]}\\|[{@`"
                                 << "charset=ISO-8859-1";
    QTest::newRow("new CCDSZ") << false << "CCDSZ"
                               << "CcCcDdSsZz"
                               << "";
    // These numbers are Windows-1250 byte values instead: 200 is C8, the byte of Č, which fits the
    // windows-1250 header.
    QTest::newRow("new Symbolic") << false << "Symbolic HTML tags"
                                  << "&#200;&#232;&#198;&#230;&#240;&#208;&#138;&#154;&#142;&#158;"
                                  << "charset=windows-1250";
    QTest::newRow("new Windows") << false << "Windows CP-1250" << QString::fromUtf8("ČčĆćĐđŠšŽž")
                                 << "charset=windows-1250";
}

void RulesTest::selectionHandlers() {
    QFETCH(bool, old_side);
    QFETCH(QString, name);
    QFETCH(QString, preview);
    QFETCH(QString, box);
    const FrmMain::Controls& ui = window_->ui();
    PickItem(old_side ? ui.cmbOldCP : ui.cmbNewCP, name);
    QLabel* label = ui.lblPreview[old_side ? 0 : 1];
    QCOMPARE(label->text(), preview);
    QCOMPARE(label->toolTip(), preview);
    QCOMPARE((old_side ? ui.txtSearch : ui.txtReplace)->toPlainText(), box);
    // The other side is untouched.
    QCOMPARE((old_side ? ui.txtReplace : ui.txtSearch)->toPlainText(),
             QString(old_side ? "charset=ISO-8859-2" : "charset=windows-1250"));
    const RunOptions options = window_->host().ReadRunOptions();
    QCOMPARE(QString::fromStdString(old_side ? options.old_table_name : options.new_table_name),
             name);
}

void RulesTest::choosingTheSameTableAgainReplacesTypedText() {
    const FrmMain::Controls& ui = window_->ui();
    ui.txtSearch->setPlainText("typed");
    // The index does not change, so a handler tied only to index changes would leave "typed" in
    // the box.
    PickItem(ui.cmbOldCP, "Windows CP-1250");  // already selected
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=windows-1250"));
}

void RulesTest::keyboardChoiceRunsTheHandler() {
    const FrmMain::Controls& ui = window_->ui();
    // Down on a closed selector moves to the next entry, so this test also depends on the order of
    // the list.
    QTest::keyClick(ui.cmbNewCP, Qt::Key_Down);  // ISO 8859-2 -> Unicode UTF-8
    QCOMPARE(ui.cmbNewCP->currentText(), QString("Unicode UTF-8"));
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=utf-8"));
    // Letters are counted from 1, so entry 10 is the last one, ž (U+017E, decimal 382).
    QCOMPARE(window_->tables().to_table[10], std::string("&#382;"));
}

void RulesTest::boxesGiveWindows1250WithCrLf() {
    const FrmMain::Controls& ui = window_->ui();
    ui.txtSearch->setPlainText(QString::fromUtf8("Čaša\nžir"));
    ui.txtReplace->setPlainText(QString::fromUtf8("Đ"));
    const RunOptions options = window_->host().ReadRunOptions();
    // Č, š and ž become C8, 9A and 9E, and the box's single line feed becomes CR LF. The literal
    // is split because a hex escape takes in every hex digit after it: "\xC8a" would be read as
    // one number.
    QCOMPARE(options.search_text, std::string("\xC8"
                                              "a\x9A"
                                              "a\r\n\x9Eir"));
    QCOMPARE(options.replace_text, std::string("\xD0"));
    QCOMPARE(options.mask, std::string("*.htm"));
    QCOMPARE(options.start_folder, dir_->path());
}

void RulesTest::focusSelectsTheWholeText() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Keyboard focus takes effect only in the active window, so without this the focus changes
    // below might not arrive.
    QApplication::setActiveWindow(window_.get());
    const FrmMain::Controls& ui = window_->ui();

    ui.txtReplace->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QCOMPARE(ui.txtReplace->textCursor().selectedText(), QString("charset=ISO-8859-2"));
    // The selection runs backwards: the anchor is at 18, the length of the text, and the caret at
    // 0, so the start of a long text stays in view.
    QCOMPARE(ui.txtReplace->textCursor().position(), 0);  // the caret at the start

    // A click into the box selects the whole text too, once the click has been handled.
    ui.cmbMaska->setFocus();
    QApplication::processEvents();
    // The text box takes its mouse events through its viewport. The press itself places the caret
    // and would undo a selection made too early, hence the events processed before the check.
    QTest::mouseClick(ui.txtSearch->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    QCOMPARE(ui.txtSearch->textCursor().selectedText(), QString("charset=windows-1250"));

    // The mask was already focused above; clearing its selection and moving the focus away makes
    // sure the result comes from the focus change that follows.
    ui.cmbMaska->lineEdit()->deselect();
    ui.txtSearch->setFocus();
    ui.cmbMaska->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QCOMPARE(ui.cmbMaska->lineEdit()->selectedText(), QString("*.htm"));
    QCOMPARE(ui.cmbMaska->lineEdit()->cursorPosition(), 0);
}

// Supplies main with the application object that widgets need. The class is defined in a .cpp with
// Q_OBJECT, so its generated moc code has to be included after it.
QTEST_MAIN(RulesTest)
#include "rules_test.moc"
