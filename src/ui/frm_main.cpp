#include "ui/frm_main.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QWindow>
#include <set>
#include <vector>

#include "base/platform_error.h"
#include "run/detect_walk.h"
#include "run/run_controller.h"
#include "run/startup.h"
#include "run/walker_texts.h"
#include "tables/codepage.h"
#include "tables/selection.h"
#include "tables/table_file.h"
#include "ui/about_box.h"
#include "ui/date_time_text.h"
#include "ui/dialog_seam.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/logo.h"
#include "ui/path_label.h"
#include "ui/qt_run_host.h"
#include "ui/ui_colours.h"
#include "ui/ui_fonts.h"

namespace velmora {

namespace {

constexpr int kNameRole = Qt::UserRole;

QString FromCp1250(const std::string& bytes) {
    return QString::fromStdString(Cp1250ToUtf8(bytes));
}

// A list's or box's background in one of the window palette's system colours.
void SetBackground(QWidget* widget, const QPalette& window, QPalette::ColorRole system_colour) {
    QPalette palette = widget->palette();
    const QColor colour = window.color(system_colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

// A button's face: the same in every state, as the classic window had it.
void SetFace(QPushButton* button, const QColor& face, const QColor& caption) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Active, QPalette::ButtonText, caption);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, caption);
    button->setPalette(palette);
}

template <typename T, typename... Args>
T* Make(QWidget* parent, const char* name, const QFont& font, Args&&... args) {
    T* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFont(font);
    return widget;
}

}  // namespace

FrmMain::FrmMain(DialogSeam* seam) : QWidget(nullptr) {
    if (seam == nullptr) {
        own_seam_ = std::make_unique<QtDialogs>(this);
        seam = own_seam_.get();
    }
    seam_ = seam;
    std::error_code error;
    start_dir_ = std::filesystem::current_path(error);
    if (error)
        start_dir_ = "/";

    setObjectName("frmMain");
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setWindowIcon(WindowIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(FontFace::kArial, 9.75));
    // The controls lie on the face, 520 x 455, in a frameless scroll area that fills the window:
    // where the face fits the screen the window is exactly the face and never scrolls.
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, scrolling to it
    face_ = new QWidget;
    face_->setFixedSize(kFaceSize);
    scroller_->setWidget(face_);

    log_ = std::make_unique<FrmLog>(*seam_, start_dir_);
    host_ = std::make_unique<QtRunHost>(*this);
    controller_ = std::make_unique<RunController>(*host_, tables_);

    BuildControls();
    ConnectRules();
    // A file's tooltip names the table its letters are in, read when it is asked for.
    ui_.filList->SetToolTipSource([this](const std::string& folder, const std::string& name) {
        return FileTableText(folder, name);
    });
    StartAtWorkingDirectory();

    FitToScreen();
    // Centred on the screen.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The window's frame around its client area, as the window system reports it (none known before
// the window is shown).
QMargins FrmMain::FrameMargins() const {
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// The classic window is fixed at the face's size. Where that does not fit the screen's available
// area with the window's frame (a large scale factor on a small screen), the window takes the
// room there is, with the scroll bars it then needs, and can be made smaller still; never larger
// than the face with those bars.
void FrmMain::FitToScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameMargins();
    fitted_for_ = {available, frame};
    const QSize room = available.size().shrunkBy(frame);
    if (room.width() >= kFaceSize.width() && room.height() >= kFaceSize.height()) {
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedSize(kFaceSize);
        return;
    }
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A scroll bar takes room across the other way: the face with the bars it needs.
    const int bar = scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    QSize largest = kFaceSize;
    for (int i = 0; i < 2; ++i) {
        if (room.height() < largest.height())
            largest.setWidth(kFaceSize.width() + bar);
        if (room.width() < largest.width())
            largest.setHeight(kFaceSize.height() + bar);
    }
    setMinimumSize(kSmallestFittedSize.boundedTo(room));
    setMaximumSize(largest);
    resize(largest.boundedTo(room));
    // The frame within the available area: its top left corner in it at least.
    QRect placed = frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              std::max(available.top(), available.bottom() + 1 - placed.height())));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

void FrmMain::FitToScreenAgain() {
    const QScreen* screen = this->screen();
    if (screen != nullptr &&
        (screen->availableGeometry() != fitted_for_.first || FrameMargins() != fitted_for_.second))
        FitToScreen();
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroller_->setGeometry(rect());
}

// Once shown, the window system tells the frame and the screen the window is on; the window fits
// itself to them again when they change.
void FrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWindow* handle = windowHandle(); handle != nullptr && !watching_screen_) {
        watching_screen_ = true;
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
            WatchScreen(screen);
            FitToScreenAgain();
        });
        WatchScreen(handle->screen());
    }
    FitToScreenAgain();
}

void FrmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitToScreenAgain();
}

void FrmMain::WatchScreen(QScreen* screen) {
    disconnect(screen_watch_);
    if (screen != nullptr)
        screen_watch_ =
            connect(screen, &QScreen::availableGeometryChanged, this, &FrmMain::FitToScreenAgain);
}

FrmMain::~FrmMain() {
    QApplication::instance()->removeEventFilter(this);
    // The controls outlive this object's members by a moment (QWidget deletes its children
    // last); a focus change while they go must not reach the window's handlers.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void FrmMain::BuildControls() {
    BuildFileChoice();
    BuildTableChoice();
    BuildCounters();
    BuildSearchReplace();

    const QFont control_font = UiFont(FontFace::kMsSansSerif, 8.25);
    ui_.lblIme = Make<PathLabel>(face_, "lblIme", control_font);
    ui_.lblIme->setTextFormat(Qt::PlainText);
    ui_.lblIme->setAlignment(Qt::AlignCenter);
    ui_.lblIme->setGeometry(6, 431, 508, 20);
    ui_.lblIme->SetPath(QString::fromLatin1(kWebAddress));

    ApplyColours();
    NameControls();
    SetTabOrder();
    setAcceptDrops(true);

    // F1 shows the About box, as a click on the logo does.
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, &FrmMain::AboutClicked);

    // cmdExit is the cancel button: Esc presses it. No button reacts to Enter.
    // An open drop-down list takes Esc for itself: it closes, and nothing else happens.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        ui_.cmdExit->click();
    });
}

// The colours of the palette the window runs with: the classic ones on a light palette, their
// readable counterparts on a dark one. Again whenever the desktop's palette changes.
void FrmMain::ApplyColours() {
    const QPalette& window = palette();
    colours_ = ColoursFor(window);
    const bool dark = IsDarkPalette(window);
    SetFrameCaptionColour(ui_.frmOpen, colours_.frame_caption, colours_.disabled_caption);
    SetFrameCaptionColour(ui_.frmOld, colours_.frame_caption, colours_.disabled_caption);
    // The lists in the system's light shades; on a dark palette its own list colour.
    SetBackground(ui_.drvList, window, dark ? QPalette::Base : QPalette::Light);
    SetBackground(ui_.dirList, window, dark ? QPalette::Base : QPalette::Midlight);
    SetBackground(ui_.cmbMaska, window, dark ? QPalette::Base : QPalette::Light);
    SetBackground(ui_.filList, window, dark ? QPalette::Base : QPalette::Midlight);
    for (QLabel* preview : ui_.lblPreview)
        SetEnabledColour(preview, QPalette::WindowText, colours_.letters);
    SetEnabledColour(ui_.Label2, QPalette::WindowText, colours_.plain);
    for (QLabel* count : {ui_.lblBrojFiles, ui_.lblSize})
        SetEnabledColour(count, QPalette::WindowText, colours_.count);
    for (QLabel* word : {ui_.Label1, ui_.Label5})
        SetEnabledColour(word, QPalette::WindowText, colours_.count_word);
    SetFace(ui_.cmdChange, colours_.change_face, colours_.face_caption);
    SetFace(ui_.cmdExit, colours_.exit_face, colours_.face_caption);
    for (QPlainTextEdit* box : {ui_.txtSearch, ui_.txtReplace})
        SetEnabledColour(box, QPalette::Text, colours_.letters);
    SetEnabledColour(ui_.lblWarning, QPalette::WindowText, colours_.warning);
    SetEnabledColour(ui_.lblIme, QPalette::WindowText, colours_.address);
    for (QCheckBox* box : {ui_.chkSubfolder, ui_.chkBackup, ui_.chkTableCheck, ui_.chkWholePage,
                           ui_.chkCase, ui_.chkTag})
        CaptionColourRule(box, box->isChecked());
    log_->ApplyColours();
}

// What a screen reader reads for each control. A button or box is named by its caption, as it
// reads at the moment (Stop during a run, Ukloni in tag mode); one without a caption gets a name
// and a tooltip. A label that shows a value (a counter, the current file, a preview) is read as
// it shows, its role in its description.
void FrmMain::NameControls() {
    const auto name = [](QWidget* widget, const char* text) {
        widget->setAccessibleName(QString::fromUtf8(text));
    };
    const auto describe = [](QWidget* widget, const char* text) {
        widget->setAccessibleDescription(QString::fromUtf8(text));
    };
    name(ui_.frmOpen, "U datotekama");
    NameByHiddenLabel(ui_.drvList, "lblDrvList", "Pogon");
    name(ui_.cmdFolder, "Odaberi direktorij");
    ui_.cmdFolder->setToolTip(QString::fromUtf8("Odaberi direktorij u prozoru za odabir"));
    name(ui_.dirList, "Direktoriji");
    NameByHiddenLabel(ui_.cmbMaska, "lblMaska", "Maska datoteka");
    name(ui_.filList, "Datoteke");
    name(ui_.frmOld, "Promijeni kodni sustav");
    describe(ui_.lblPreview[0], "Slova starog kodnog sustava");
    describe(ui_.lblPreview[1], "Slova novog kodnog sustava");
    name(ui_.Label2, "u");
    NameByHiddenLabel(ui_.cmbOldCP, "lblOldCP", "Stari kodni sustav");
    NameByHiddenLabel(ui_.cmbNewCP, "lblNewCP", "Novi kodni sustav");
    name(ui_.chkCPhide, "Promijeni kodni sustav");
    ui_.chkCPhide->setToolTip(QString::fromUtf8("Pretvorba slova: uključena ili isključena"));
    describe(ui_.lblBrojFiles, "Broj obrađenih datoteka");
    describe(ui_.lblSize, "Broj zapisanih bajtova");
    name(ui_.imgOrva, "O programu");
    name(ui_.Frame1, "Traženje i zamjena");
    name(ui_.lblFind, "Uzorak teksta");
    name(ui_.txtSearch, "Uzorak teksta");
    name(ui_.lblReplace, "zamijeni s");
    name(ui_.txtReplace, "zamijeni s");
    name(ui_.chkSRhide, "Traženje i zamjena");
    ui_.chkSRhide->setToolTip(QString::fromUtf8("Traženje i zamjena: uključeni ili isključeni"));
    name(ui_.frmTag, "Uklanjanje HTML tagova");
    name(ui_.lblWarning, "Oprez");
    name(ui_.lblTags, "Uklanjaju se svi HTML tagovi");
    describe(ui_.lblIme, "Trenutna datoteka");
    describe(ui_.lblProgress, "Mjesto u direktoriju");
}

// Where the platform names a combo box by its current text (Linux, over AT-SPI), a screen reader
// takes its name from the label that has it for its buddy; the label is hidden, so that the
// window looks as it always has. Elsewhere the box's own name is read.
void FrmMain::NameByHiddenLabel(QWidget* control, const char* label_name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), control->parentWidget());
    label->setObjectName(QString::fromLatin1(label_name));
    label->setBuddy(control);
    label->hide();
    control->setAccessibleName(label->text());
}

// Tab follows the reading order: the left column from the top, then the right one, each frame's
// switch (on its top right corner, in the caption's line) before the frame's contents, the
// buttons from left to right.
void FrmMain::SetTabOrder() {
    const std::vector<QWidget*> order = {
        ui_.drvList,      ui_.cmdFolder, ui_.dirList,   ui_.cmbMaska,  ui_.filList,
        ui_.chkSubfolder, ui_.chkCPhide, ui_.cmbOldCP,  ui_.cmbNewCP,  ui_.chkWholePage,
        ui_.cmdChange,    ui_.cmdCheck,  ui_.cmdExit,   ui_.chkBackup, ui_.chkTableCheck,
        ui_.imgOrva,      ui_.cmdLog,    ui_.chkSRhide, ui_.txtSearch, ui_.txtReplace,
        ui_.chkCase,      ui_.chkTag,
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void FrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && ui_.lblIme != nullptr)
        ApplyColours();
}

void FrmMain::BuildFileChoice() {
    const QFont font = UiFont(FontFace::kMsSansSerif, 8.25);
    ui_.frmOpen = Make<QGroupBox>(face_, "frmOpen", font, QString::fromUtf8("U datotekama "));
    ui_.frmOpen->setGeometry(6, 4, 200, 422);

    ui_.drvList = Make<DriveList>(ui_.frmOpen, "drvList", font);
    ui_.drvList->setGeometry(8, 20, 158, 22);
    ui_.cmdFolder = Make<QPushButton>(ui_.frmOpen, "cmdFolder", font);
    ui_.cmdFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ui_.cmdFolder->setGeometry(170, 20, 22, 22);
    ui_.cmdFolder->setAutoDefault(false);

    ui_.dirList = Make<DirList>(ui_.frmOpen, "dirList", font);
    ui_.dirList->setGeometry(8, 46, 184, 116);

    ui_.cmbMaska = Make<QComboBox>(ui_.frmOpen, "cmbMaska", font);
    ui_.cmbMaska->setEditable(true);
    ui_.cmbMaska->setInsertPolicy(QComboBox::NoInsert);
    ui_.cmbMaska->addItems({"*.htm", "*.htm;*.html", "*.txt", "*.*"});
    ui_.cmbMaska->setEditText(QStringLiteral("*.htm"));
    ui_.cmbMaska->setGeometry(8, 166, 184, 22);

    ui_.filList = Make<FileList>(ui_.frmOpen, "filList", font);
    ui_.filList->setGeometry(8, 192, 184, 200);

    ui_.chkSubfolder = Make<QCheckBox>(ui_.frmOpen, "chkSubfolder", font,
                                       QString::fromUtf8("&Kroz sve poddirektorije"));
    ui_.chkSubfolder->setGeometry(8, 396, 184, 20);
}

void FrmMain::BuildTableChoice() {
    const QFont font = UiFont(FontFace::kMsSansSerif, 8.25);
    ui_.frmOld =
        Make<QGroupBox>(face_, "frmOld", font, QString::fromUtf8("Promijeni kodni sustav "));
    ui_.frmOld->setGeometry(212, 4, 302, 86);

    const QFont preview_font = UiFont(FontFace::kArial, 9.75, true);
    for (int i = 0; i < 2; ++i) {
        QLabel* preview =
            Make<QLabel>(ui_.frmOld, i == 0 ? "lblPreview0" : "lblPreview1", preview_font);
        preview->setTextFormat(Qt::PlainText);
        preview->setAlignment(Qt::AlignCenter);
        preview->setGeometry(i == 0 ? 4 : 168, 19, 130, 18);
        ui_.lblPreview[i] = preview;
    }
    ui_.Label2 = Make<QLabel>(ui_.frmOld, "Label2", UiFont(FontFace::kMsSansSerif, 8.25, true),
                              QStringLiteral("=>"));
    ui_.Label2->setAlignment(Qt::AlignCenter);
    ui_.Label2->setGeometry(134, 19, 34, 18);

    ui_.cmbOldCP = Make<QComboBox>(ui_.frmOld, "cmbOldCP", font);
    ui_.cmbOldCP->setGeometry(6, 39, 140, 22);
    ui_.cmbNewCP = Make<QComboBox>(ui_.frmOld, "cmbNewCP", font);
    ui_.cmbNewCP->setGeometry(156, 39, 140, 22);

    // Under the two selectors: the whole page between two code pages (WholePageRule). Its
    // access key is C: S is the key of Stop during a run.
    ui_.chkWholePage = Make<QCheckBox>(ui_.frmOld, "chkWholePage", font,
                                       QString::fromUtf8("&Cijela stranica (svi znakovi)"));
    ui_.chkWholePage->setGeometry(6, 64, 290, 18);
    ui_.chkWholePage->setToolTip(QString::fromUtf8(
        "Između dviju kodnih stranica svaki znak stare postaje njegov bajt u novoj, a znak koji "
        "nova nema postaje u HTML stranici brojčana oznaka (&#8222;), pa se ništa ne gubi; "
        "ostale datoteke s takvim znakom ostaju kakve jesu, uz poruku. Samo kad su obje tablice "
        "kodne stranice (Windows CP-1250, ISO 8859-2, MS DOS CP-852)"));

    // On the frame's top right corner, but not inside it: disabling the frame must leave the
    // switch usable.
    ui_.chkCPhide = Make<QCheckBox>(face_, "chkCPhide", font);
    ui_.chkCPhide->setGeometry(494, 15, 16, 18);
    ui_.chkCPhide->setChecked(true);
    ui_.chkCPhide->raise();
}

void FrmMain::BuildCounters() {
    const QFont count_font = UiFont(FontFace::kMsSansSerif, 9.75, true);
    const QFont word_font = UiFont(FontFace::kMsSansSerif, 8.25, true);
    ui_.lblBrojFiles = Make<QLabel>(face_, "lblBrojFiles", count_font, QStringLiteral("0"));
    ui_.lblBrojFiles->setGeometry(220, 96, 70, 20);
    ui_.Label1 = Make<QLabel>(face_, "Label1", word_font, QStringLiteral("Datoteka"));
    ui_.Label1->setGeometry(294, 96, 62, 20);
    ui_.lblSize = Make<QLabel>(face_, "lblSize", count_font, QStringLiteral("0"));
    ui_.lblSize->setGeometry(360, 96, 90, 20);
    ui_.Label5 = Make<QLabel>(face_, "Label5", word_font, QStringLiteral("Byte"));
    ui_.Label5->setGeometry(454, 96, 56, 20);
    for (QLabel* count : {ui_.lblBrojFiles, ui_.lblSize}) {
        count->setTextFormat(Qt::PlainText);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLabel* word : {ui_.Label1, ui_.Label5}) {
        word->setTextFormat(Qt::PlainText);
        word->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    const QFont font = UiFont(FontFace::kMsSansSerif, 8.25);
    ui_.cmdChange = Make<QPushButton>(face_, "cmdChange", font, QString::fromUtf8("&Promijeni"));
    ui_.cmdChange->setGeometry(220, 120, 110, 28);
    ui_.cmdExit = Make<QPushButton>(face_, "cmdExit", font, QString::fromUtf8("Izla&z"));
    ui_.cmdExit->setGeometry(396, 120, 110, 28);
    // Between the two: the same run as cmdChange, written nowhere.
    ui_.cmdCheck = Make<QPushButton>(face_, "cmdCheck", font, QString::fromUtf8("Pro&vjeri"));
    ui_.cmdCheck->setGeometry(334, 120, 58, 28);
    ui_.cmdCheck->setToolTip(
        QString::fromUtf8("Cijeli rad bez pisanja: u logu što bi se u svakoj datoteci promijenilo "
                          "(slova i traženi tekstovi); datoteke ostaju kakve jesu"));
    for (QPushButton* button : {ui_.cmdChange, ui_.cmdCheck, ui_.cmdExit})
        button->setAutoDefault(false);

    ui_.chkBackup = Make<QCheckBox>(face_, "chkBackup", font, QString::fromUtf8("Sačuvaj k&opije"));
    ui_.chkBackup->setGeometry(220, 156, 112, 19);
    ui_.chkBackup->setToolTip(
        QString::fromUtf8("Stari sadržaj svake prepisane datoteke ostaje uz nju, pod imenom s "
                          "dodanim nastavkom %1 (postojeća datoteka tog imena se zamjenjuje)")
            .arg(QString::fromLatin1(kDefaultBackupSuffix)));
    // On: a file whose letters are surely in another table than the old one stays as it is.
    ui_.chkTableCheck =
        Make<QCheckBox>(face_, "chkTableCheck", font, QString::fromUtf8("Provjeri &tablicu"));
    ui_.chkTableCheck->setGeometry(220, 176, 112, 19);
    ui_.chkTableCheck->setChecked(true);
    ui_.chkTableCheck->setToolTip(QString::fromUtf8(
        "Prije promjene svake datoteke provjeri u kojoj su tablici njezina slova: datoteka "
        "čija su slova sigurno u drugoj tablici (npr. već promijenjena) ostaje kakva je, uz red "
        "u logu"));

    ui_.imgOrva = Make<ClickablePicture>(face_, "imgOrva", font);
    ui_.imgOrva->setPixmap(LogoPixmap());
    ui_.imgOrva->setGeometry(348, 152, 30, 14);
    ui_.imgOrva->setCursor(Qt::PointingHandCursor);
    ui_.imgOrva->setToolTip(QString::fromLatin1(kAboutTitle));
    ui_.imgOrva->setFocusPolicy(Qt::TabFocus);  // Space or Enter on it, like a click

    ui_.cmdLog = Make<QPushButton>(face_, "cmdLog", font, QString::fromUtf8("&Log"));
    ui_.cmdLog->setGeometry(338, 169, 50, 22);
    ui_.cmdLog->setAutoDefault(false);

    ui_.lblProgress = Make<QLabel>(face_, "lblProgress", font);
    ui_.lblProgress->setTextFormat(Qt::PlainText);
    // Two lines beside the logo and Log, right of them: the place in a folder of 100,000 files
    // and more takes both; a short one sits on the lower, level with Log.
    ui_.lblProgress->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    ui_.lblProgress->setGeometry(392, 150, 118, 40);
}

void FrmMain::BuildSearchReplace() {
    const QFont font = UiFont(FontFace::kMsSansSerif, 8.25);
    ui_.Frame1 = Make<QGroupBox>(face_, "Frame1", font);
    ui_.Frame1->setGeometry(212, 196, 302, 230);

    ui_.lblFind = Make<QLabel>(ui_.Frame1, "lblFind", font, QString::fromUtf8("Uzorak teksta ..."));
    ui_.lblFind->setGeometry(8, 8, 220, 16);
    ui_.lblReplace =
        Make<QLabel>(ui_.Frame1, "lblReplace", font, QString::fromUtf8("zamijeni s ..."));
    ui_.lblReplace->setGeometry(8, 98, 220, 16);

    const QFont box_font = UiFont(FontFace::kArial, 8.25);
    ui_.txtSearch = Make<QPlainTextEdit>(ui_.Frame1, "txtSearch", box_font);
    ui_.txtSearch->setGeometry(8, 25, 286, 68);
    ui_.txtReplace = Make<QPlainTextEdit>(ui_.Frame1, "txtReplace", box_font);
    ui_.txtReplace->setGeometry(8, 115, 286, 68);
    for (QPlainTextEdit* box : {ui_.txtSearch, ui_.txtReplace}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
    }

    ui_.chkCase =
        Make<QCheckBox>(ui_.Frame1, "chkCase", font, QString::fromUtf8("&Razlikuj velika slova"));
    ui_.chkCase->setGeometry(8, 200, 150, 20);
    ui_.chkTag =
        Make<QCheckBox>(ui_.Frame1, "chkTag", font, QString::fromUtf8("Ukloni &HTML tagove"));
    ui_.chkTag->setLayoutDirection(Qt::RightToLeft);  // the box to the right of its caption
    ui_.chkTag->setGeometry(160, 200, 134, 20);

    ui_.frmTag = Make<QFrame>(ui_.Frame1, "frmTag", font);
    ui_.frmTag->setFrameShape(QFrame::NoFrame);
    ui_.frmTag->setAutoFillBackground(true);
    ui_.frmTag->setGeometry(4, 6, 294, 184);
    ui_.lblWarning =
        Make<QLabel>(ui_.frmTag, "lblWarning", UiFont(FontFace::kMsSansSerif, 13.5, true),
                     QString::fromUtf8("OPREZ !"));
    ui_.lblWarning->setAlignment(Qt::AlignCenter);
    ui_.lblWarning->setGeometry(0, 52, 294, 30);
    ui_.lblTags = Make<QLabel>(ui_.frmTag, "lblTags", UiFont(FontFace::kMsSansSerif, 12),
                               QString::fromUtf8("Uklanjaju se svi HTML tagovi !"));
    ui_.lblTags->setAlignment(Qt::AlignCenter);
    ui_.lblTags->setGeometry(0, 86, 294, 28);
    ui_.frmTag->hide();

    ui_.chkSRhide = Make<QCheckBox>(face_, "chkSRhide", font);
    ui_.chkSRhide->setGeometry(494, 191, 16, 18);
    ui_.chkSRhide->setChecked(true);
    ui_.chkSRhide->raise();
}

void FrmMain::StartAtWorkingDirectory() {
    ui_.drvList->SetDrives(SystemDrives());
    const std::string folder = start_dir_.string();
    ui_.dirList->SetPath(folder, true);
    ui_.drvList->ShowDriveOf(folder);
    try {
        ui_.filList->SetFolder(folder);
    } catch (const PlatformError&) {
        // An unreadable working directory shows no files; start-up goes on.
    }
}

QString FrmMain::FileTableText(const std::string& folder, const std::string& name) {
    // The old selector's tables, the table file's among them once it has been read.
    if (!file_detector_ || detector_custom_ != tables_.custom.loaded) {
        std::vector<std::string> names = OldSelectorNames();
        for (const std::string* custom : {&tables_.custom.name1, &tables_.custom.name2}) {
            if (tables_.custom.loaded && !custom->empty())
                names.push_back(*custom);
        }
        file_detector_ =
            std::make_unique<TableDetector>(DetectionCandidates(names, tables_.custom));
        detector_custom_ = tables_.custom.loaded;
    }
    try {
        return QString::fromUtf8(
            run_texts::DetectionText(DetectFileStart(folder, name, *file_detector_)));
    } catch (const PlatformError& error) {
        return QString::fromUtf8(error.description());
    }
}

bool FrmMain::Load() {
    // Key preview: the window sees every key press before its controls do.
    QApplication::instance()->installEventFilter(this);
    bool table_file_missing = false;
    try {
        Startup startup = StartWithBuiltinTables(tables_, ui_.chkSRhide->isChecked());
        {
            const QSignalBlocker old_blocker(ui_.cmbOldCP);
            const QSignalBlocker new_blocker(ui_.cmbNewCP);
            for (const std::string& name : startup.old_names)
                ui_.cmbOldCP->addItem(FromCp1250(name), QByteArray::fromStdString(name));
            for (const std::string& name : startup.new_names)
                ui_.cmbNewCP->addItem(FromCp1250(name), QByteArray::fromStdString(name));
        }
        ui_.cmbOldCP->setCurrentIndex(
            ui_.cmbOldCP->findData(QByteArray::fromStdString(startup.old_selected), kNameRole));
        SetPreview(0, startup.defaults.old_view.preview);
        SetBoxText(ui_.txtSearch, startup.defaults.search_text);
        ui_.cmbNewCP->setCurrentIndex(
            ui_.cmbNewCP->findData(QByteArray::fromStdString(startup.new_selected), kNameRole));
        SetPreview(1, startup.defaults.new_view.preview);
        SetBoxText(ui_.txtReplace, startup.defaults.replace_text);

        // The mask lists the working folder before the table file is read: a folder that
        // cannot be listed ends start-up with its own error.
        ApplyMask();

        // vlm.cfg of the working folder, or else the user's own, as vlm reads them.
        TableFilePlaces places;
        places.folder = start_dir_;
        places.user_file = UserTableFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        ReadStartupTableFileAt(startup, tables_, places,
                               [] { return GeneralDateTime(QDateTime::currentDateTime()); });
        AppendSelectorNames(startup.custom_names);
        if (startup.log_row)
            host_->AppendLog(*startup.log_row);
        table_file_missing = startup.table_file_missing;
    } catch (const PlatformError& error) {
        if (error.number() != kErrFileNotFound) {
            seam_->ShowMessage(error.description(), MessageIcon::kNone, kAppTitle);
            program_ended_ = true;
            return false;
        }
        // Only the file list gets here with 53: the working folder has gone, and the table
        // file with it.
        table_file_missing = true;
    } catch (const std::exception& error) {
        seam_->ShowMessage(error.what(), MessageIcon::kNone, kAppTitle);
        program_ended_ = true;
        return false;
    }
    if (table_file_missing)
        seam_->ShowMessage(kMissingTableFileMessage, MessageIcon::kNone, kAppTitle);
    ui_.dirList->setFocus();
    return true;
}

void FrmMain::AppendSelectorNames(const std::vector<std::string>& names) {
    const QSignalBlocker old_blocker(ui_.cmbOldCP);
    const QSignalBlocker new_blocker(ui_.cmbNewCP);
    for (const std::string& name : names) {
        ui_.cmbOldCP->addItem(FromCp1250(name), QByteArray::fromStdString(name));
        ui_.cmbNewCP->addItem(FromCp1250(name), QByteArray::fromStdString(name));
    }
}

std::string FrmMain::SelectedTableName(const QComboBox* selector) {
    const QVariant name = selector->currentData(kNameRole);
    if (name.isValid())
        return name.toByteArray().toStdString();
    return Utf8ToCp1250(selector->currentText().toStdString());
}

void FrmMain::SetPreview(int index, const std::string& bytes) {
    QLabel* preview = ui_.lblPreview[index];
    const QString text = FromCp1250(bytes);
    preview->setText(text);
    // Centred while it fits; a longer preview (the references of the HTML tables) shows its
    // start, the whole text is in the tooltip.
    const bool fits = preview->fontMetrics().horizontalAdvance(text) <= preview->width();
    preview->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    preview->setToolTip(PlainToolTip(text));
}

void FrmMain::OldTableClick() {
    const SelectionView view =
        SelectOldTable(tables_, SelectedTableName(ui_.cmbOldCP), ui_.chkSRhide->isChecked());
    SetPreview(0, view.preview);
    SetBoxText(ui_.txtSearch, view.box_text);
    WholePageRule();
}

void FrmMain::NewTableClick() {
    const SelectionView view =
        SelectNewTable(tables_, SelectedTableName(ui_.cmbNewCP), ui_.chkSRhide->isChecked());
    SetPreview(1, view.preview);
    SetBoxText(ui_.txtReplace, view.box_text);
    WholePageRule();
}

bool FrmMain::SelectOldTableByName(const std::string& name) {
    const int index = ui_.cmbOldCP->findData(QByteArray::fromStdString(name), kNameRole);
    if (index < 0)
        return false;
    ui_.cmbOldCP->setCurrentIndex(index);
    OldTableClick();
    return true;
}

bool FrmMain::SelectNewTableByName(const std::string& name) {
    const int index = ui_.cmbNewCP->findData(QByteArray::fromStdString(name), kNameRole);
    if (index < 0)
        return false;
    ui_.cmbNewCP->setCurrentIndex(index);
    NewTableClick();
    return true;
}

void FrmMain::SetBoxText(QPlainTextEdit* box, const std::string& bytes) {
    QString text = FromCp1250(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(text);
    // The exact bytes, for as long as the box shows them unchanged (a lone CR or LF in a header
    // would not survive the way back through the box's line ends).
    box->setProperty("velmoraBytes", QByteArray::fromStdString(bytes));
    box->setProperty("velmoraShown", box->toPlainText());
}

std::string FrmMain::BoxText(const QPlainTextEdit* box) {
    const QString shown = box->toPlainText();
    if (shown == box->property("velmoraShown").toString())
        return box->property("velmoraBytes").toByteArray().toStdString();
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));  // Enter starts a line: CR LF
    return Utf8ToCp1250(text.toStdString());
}

std::string FrmMain::SearchText() const {
    return BoxText(ui_.txtSearch);
}

std::string FrmMain::ReplaceText() const {
    return BoxText(ui_.txtReplace);
}

void FrmMain::OpenDirectory(const std::string& folder) {
    if (folder == ui_.dirList->path())
        return;
    ui_.dirList->SetPath(folder);
    ui_.drvList->ShowDriveOf(folder);
    ui_.filList->SetFolder(folder);
}

std::string FrmMain::MaskText() const {
    return QFile::encodeName(ui_.cmbMaska->currentText()).toStdString();
}

void FrmMain::SetMaskText(const std::string& text) {
    {
        const QSignalBlocker blocker(ui_.cmbMaska);
        ui_.cmbMaska->setEditText(QFile::decodeName(QByteArray::fromStdString(text)));
    }
    ApplyMask();
}

void FrmMain::ApplyMask() {
    ui_.filList->SetPattern(MaskText());
}

void FrmMain::ChangeClicked() {
    if (controller_->running() || program_ended_)
        return;
    try {
        controller_->Run();
    } catch (const ProgramEnded&) {
        // EndProgram has ended the program; nothing of the run goes on.
    } catch (const std::exception& error) {
        if (!program_ended_) {
            host_->ShowPending();
            seam_->ShowMessage(error.what(), MessageIcon::kNone, kAppTitle);
            EndProgramNow(1);
        }
        return;
    }
    if (end_requested_ && !program_ended_)
        EndProgramNow(0);
}

void FrmMain::CheckClicked() {
    if (controller_->running() || program_ended_)
        return;
    check_run_ = true;
    ChangeClicked();
    check_run_ = false;
}

void FrmMain::ExitClicked() {
    if (controller_->running())
        controller_->RequestStop();
    else
        EndProgramNow(0);
}

void FrmMain::LogClicked() {
    log_->ShowLog();
}

void FrmMain::AboutClicked() {
    seam_->ShowMessage(AboutText(), MessageIcon::kInformation, kAboutTitle);
}

void FrmMain::FolderPickerClicked() {
    if (controller_->running())
        return;
    const std::optional<std::string> folder =
        seam_->ChooseFolder(ui_.dirList->path(), "Odaberi direktorij");
    if (!folder)
        return;
    try {
        OpenDirectory(*folder);
    } catch (const PlatformError& error) {
        ReportRuleError(error.description());
    }
}

bool FrmMain::DropPaths(const std::vector<std::string>& paths) {
    if (paths.empty() || controller_->running() || program_ended_)
        return false;
    const QString first = QFile::decodeName(QByteArray::fromStdString(paths.front()));
    const QFileInfo first_info(first);
    std::string folder;
    std::set<std::string> names;
    if (first_info.isDir()) {
        folder = paths.front();
    } else {
        // The files of the first one's folder; others are left out.
        const QString parent = first_info.absolutePath();
        folder = QFile::encodeName(parent).toStdString();
        for (const std::string& path : paths) {
            const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
            if (!info.isDir() && info.absolutePath() == parent)
                names.insert(QFile::encodeName(info.fileName()).toStdString());
        }
    }
    try {
        OpenDirectory(folder);
    } catch (const PlatformError& error) {
        ReportRuleError(error.description());
        return true;
    }
    if (!names.empty()) {
        QListWidgetItem* current = nullptr;
        ui_.filList->clearSelection();
        for (int row = 0; row < ui_.filList->count(); ++row) {
            QListWidgetItem* item = ui_.filList->item(row);
            if (names.count(FileList::NameOf(item)) != 0) {
                item->setSelected(true);
                if (current == nullptr)
                    current = item;
            }
        }
        if (current != nullptr)
            ui_.filList->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    }
    activateWindow();
    return true;
}

void FrmMain::EndProgramNow(int exit_code) {
    if (program_ended_)
        return;
    program_ended_ = true;
    controller_->stop_requested() = true;
    log_->hide();
    hide();
    seam_->QuitProgram(exit_code);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    if (controller_->running()) {
        // Ends at the run's next pause, never inside the writing of a file.
        end_requested_ = true;
        controller_->stop_requested() = true;
        log_->hide();
        return;
    }
    EndProgramNow(0);
}

}  // namespace velmora
