// The window's colours on a light and a dark palette: every text against what it is drawn on
// (WCAG 2 contrast), the classic colours kept on the light one, and disabled controls greyed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/path_label.h"
#include "ui/ui_colours.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// A text's colour and the colour it is drawn on.
struct TextOn {
    QString what;
    QColor text;
    QColor background;
};

QColor Shown(const QWidget* widget, QPalette::ColorRole role) {
    return widget->palette().color(QPalette::Active, role);
}

void AddWindowTexts(const QWidget* widget, std::vector<TextOn>& texts) {
    texts.push_back({widget->objectName(), Shown(widget, QPalette::WindowText),
                     Shown(widget, QPalette::Window)});
}

// Every text of both windows, with the check boxes in the state they are in now.
std::vector<TextOn> AllTexts(FrmMain& window) {
    const FrmMain::Controls& ui = window.ui();
    std::vector<TextOn> texts;
    for (QLabel* label : {ui.lblPreview[0], ui.lblPreview[1], ui.Label2, ui.lblBrojFiles, ui.Label1,
                          ui.lblSize, ui.Label5, static_cast<QLabel*>(ui.lblIme), ui.lblFind,
                          ui.lblReplace, ui.lblWarning, ui.lblTags, ui.lblProgress})
        AddWindowTexts(label, texts);
    for (QCheckBox* box : {ui.chkSubfolder, ui.chkBackup, ui.chkTableCheck, ui.chkCase, ui.chkTag})
        AddWindowTexts(box, texts);
    for (QGroupBox* frame : {ui.frmOpen, ui.frmOld})
        texts.push_back({frame->objectName() + "::title", window.colours().frame_caption,
                         Shown(frame, QPalette::Window)});
    for (QPushButton* button : {ui.cmdChange, ui.cmdCheck, ui.cmdExit, ui.cmdLog})
        texts.push_back({button->objectName(), Shown(button, QPalette::ButtonText),
                         Shown(button, QPalette::Button)});
    for (QWidget* list :
         {static_cast<QWidget*>(ui.drvList), static_cast<QWidget*>(ui.dirList),
          static_cast<QWidget*>(ui.cmbMaska), static_cast<QWidget*>(ui.filList),
          static_cast<QWidget*>(ui.cmbOldCP), static_cast<QWidget*>(ui.cmbNewCP),
          static_cast<QWidget*>(ui.txtSearch), static_cast<QWidget*>(ui.txtReplace)})
        texts.push_back(
            {list->objectName(), Shown(list, QPalette::Text), Shown(list, QPalette::Base)});
    for (QComboBox* combo : {static_cast<QComboBox*>(ui.drvList), ui.cmbOldCP, ui.cmbNewCP})
        texts.push_back({combo->objectName() + " face", Shown(combo, QPalette::ButtonText),
                         Shown(combo, QPalette::Button)});

    const FrmLog::Controls& log = window.log_window().ui();
    for (QWidget* widget : {static_cast<QWidget*>(log.chkByte), static_cast<QWidget*>(log.chkLog),
                            static_cast<QWidget*>(log.lblLogName)})
        AddWindowTexts(widget, texts);
    texts.push_back({"fraSaveLog::title", window.colours().frame_caption,
                     Shown(log.fraSaveLog, QPalette::Window)});
    texts.push_back(
        {"lstLog", Shown(log.lstLog, QPalette::Text), Shown(log.lstLog, QPalette::Base)});
    texts.push_back(
        {"txtLog", Shown(log.txtLog, QPalette::Text), Shown(log.txtLog, QPalette::Base)});
    for (QPushButton* button : {log.cmdCancel, log.cmdObrisi, log.cmdSpremi})
        texts.push_back({button->objectName(), Shown(button, QPalette::ButtonText),
                         Shown(button, QPalette::Button)});
    return texts;
}

// The strongest contrast of any pixel of the area against the area's commonest colour: the
// ink of a caption, however its edges are smoothed.
double InkContrast(QWidget* widget, const QRect& area) {
    const QImage image = widget->grab().toImage().copy(area);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            most = count;
            background = rgb;
        }
    }
    double strongest = 1.0;
    for (const auto& entry : counts)
        strongest = std::max(strongest, ContrastRatio(QColor(entry.first), QColor(background)));
    return strongest;
}

}  // namespace

class ColoursTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTextIsReadable_data();
    void everyTextIsReadable();
    void lightPaletteKeepsTheClassicColours();
    void darkPaletteChangesAtRunTime();
    void disabledControlsGreyOut_data();
    void disabledControlsGreyOut();
    void contrastFormula_data();
    void contrastFormula();

  private:
    void Open(bool dark);

    QPalette light_;
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

void ColoursTest::initTestCase() {
    light_ = QApplication::palette();
    QVERIFY(!IsDarkPalette(light_));
    QVERIFY(IsDarkPalette(DarkPalette()));
}

void ColoursTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    seam_ = std::make_unique<RecordingSeam>();
}

void ColoursTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
    QApplication::setPalette(light_);
}

void ColoursTest::Open(bool dark) {
    QApplication::setPalette(dark ? DarkPalette() : light_);
    window_ = OpenMainWindow(*seam_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void ColoursTest::everyTextIsReadable_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QStringList>("classic");
    // The light palette keeps the classic colours; the few of them below 4.5:1 on the window
    // colour (the bold green words, the bold red warning, the highlight colour of the two
    // addresses) reach 3:1, the floor for large or bold text. The dark palette's own colours
    // reach 4.5:1 everywhere.
    QTest::newRow("light") << false
                           << QStringList{"Label1", "Label5", "lblWarning", "lblIme", "lblLogName"};
    QTest::newRow("dark") << true << QStringList();
}

void ColoursTest::everyTextIsReadable() {
    QFETCH(bool, dark);
    QFETCH(QStringList, classic);
    Open(dark);
    const FrmMain::Controls& ui = window_->ui();
    for (bool ticked : {false, true}) {
        for (QCheckBox* box : {ui.chkSubfolder, ui.chkBackup, ui.chkTableCheck, ui.chkCase})
            box->setChecked(ticked);
        for (const TextOn& text : AllTexts(*window_)) {
            const double ratio = ContrastRatio(text.text, text.background);
            const double least = classic.contains(text.what) ? 3.0 : kMinimumContrast;
            QVERIFY2(ratio >= least,
                     qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                    .arg(text.what, text.text.name(), text.background.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
    }
}

void ColoursTest::lightPaletteKeepsTheClassicColours() {
    Open(false);
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(Shown(ui.lblPreview[0], QPalette::WindowText), QColor(0, 0, 192));
    QCOMPARE(Shown(ui.Label2, QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(Shown(ui.lblBrojFiles, QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Shown(ui.Label5, QPalette::WindowText), QColor(0, 128, 0));
    QCOMPARE(Shown(ui.txtSearch, QPalette::Text), QColor(0, 0, 192));
    QCOMPARE(Shown(ui.cmdChange, QPalette::Button), QColor(192, 255, 192));
    QCOMPARE(Shown(ui.cmdExit, QPalette::Button), QColor(255, 192, 192));
    QCOMPARE(Shown(ui.lblWarning, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(Shown(ui.lblIme, QPalette::WindowText), light_.color(QPalette::Highlight));
    QCOMPARE(Shown(ui.dirList, QPalette::Base), light_.color(QPalette::Midlight));
    QCOMPARE(Shown(ui.drvList, QPalette::Base), light_.color(QPalette::Light));
    QCOMPARE(window_->colours().frame_caption, QColor(64, 64, 64));
}

void ColoursTest::darkPaletteChangesAtRunTime() {
    // A desktop switched to dark while the program runs: the window takes the dark colours.
    Open(false);
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    const FrmMain::Controls& ui = window_->ui();
    const QColor window = DarkPalette().color(QPalette::Window);
    QVERIFY(ContrastRatio(Shown(ui.lblPreview[0], QPalette::WindowText), window) >=
            kMinimumContrast);
    QVERIFY(ContrastRatio(Shown(ui.chkCase, QPalette::WindowText), window) >= kMinimumContrast);
    QVERIFY(Shown(ui.cmdChange, QPalette::Button) != QColor(192, 255, 192));
}

void ColoursTest::disabledControlsGreyOut_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("off");
    for (bool dark : {false, true}) {
        const char* palette = dark ? "dark" : "light";
        QTest::addRow("%s chkCase", palette) << dark << "chkCase"
                                             << "chkSRhide";
        QTest::addRow("%s lblFind", palette) << dark << "lblFind"
                                             << "chkSRhide";
        QTest::addRow("%s frmOld", palette) << dark << "frmOld"
                                            << "chkCPhide";
    }
}

void ColoursTest::disabledControlsGreyOut() {
    QFETCH(bool, dark);
    QFETCH(QString, control);
    QFETCH(QString, off);
    Open(dark);
    auto* widget = window_->findChild<QWidget*>(control);
    auto* switch_box = window_->findChild<QCheckBox*>(off);
    QVERIFY(widget != nullptr && switch_box != nullptr);
    // The caption's area: a check box's without its box, a frame's top row.
    QRect area = widget->rect();
    if (qobject_cast<QCheckBox*>(widget) != nullptr)
        area.setLeft(24);
    if (qobject_cast<QGroupBox*>(widget) != nullptr)
        area = QRect(0, 0, 180, 16);
    const double enabled = InkContrast(widget, area);
    switch_box->setChecked(false);
    QVERIFY(!widget->isEnabled());
    const double disabled = InkContrast(widget, area);
    QVERIFY2(disabled < enabled * 0.7,
             qPrintable(QStringLiteral("%1:1 enabled, %2:1 disabled").arg(enabled).arg(disabled)));
    if (qobject_cast<QGroupBox*>(widget) == nullptr)
        QCOMPARE(widget->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    switch_box->setChecked(true);
    QCOMPARE(InkContrast(widget, area), enabled);
}

void ColoursTest::contrastFormula_data() {
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(90, 90, 90) << QColor(90, 90, 90) << 1.0;
    QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.59;
    QTest::newRow("white on #767676") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
}

void ColoursTest::contrastFormula() {
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(ContrastRatio(first, second) - ratio) < 0.01,
             qPrintable(QString::number(ContrastRatio(first, second))));
    QCOMPARE(ContrastRatio(first, second), ContrastRatio(second, first));
}

QTEST_MAIN(ColoursTest)
#include "colours_test.moc"
