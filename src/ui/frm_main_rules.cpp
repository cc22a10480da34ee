// The rules of the main window: the five check boxes, the mask rule, the focus rule, key preview
// and the navigation over drives, directories and files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>

#include "base/platform_error.h"
#include "run/run_controller.h"
#include "tables/codepage.h"
#include "ui/dialog_seam.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/frm_main.h"
#include "ui/logo.h"
#include "ui/ui_colours.h"

namespace velmora {

void FrmMain::ConnectRules() {
    connect(ui_.chkCPhide, &QCheckBox::toggled, this, &FrmMain::LetterConversionRule);
    connect(ui_.chkSRhide, &QCheckBox::toggled, this, &FrmMain::SearchReplaceRule);
    connect(ui_.chkCase, &QCheckBox::toggled, this,
            [this](bool checked) { CaptionColourRule(ui_.chkCase, checked); });
    connect(ui_.chkSubfolder, &QCheckBox::toggled, this,
            [this](bool checked) { CaptionColourRule(ui_.chkSubfolder, checked); });
    connect(ui_.chkTag, &QCheckBox::toggled, this, &FrmMain::TagModeRule);

    // A user's choice, also of the item already selected; a choice from code calls the
    // handlers itself (SelectOldTableByName, SelectNewTableByName).
    connect(ui_.cmbOldCP, &QComboBox::activated, this, [this](int) { OldTableClick(); });
    connect(ui_.cmbNewCP, &QComboBox::activated, this, [this](int) { NewTableClick(); });

    connect(ui_.cmbMaska, &QComboBox::editTextChanged, this,
            [this](const QString&) { MaskChanged(); });
    connect(ui_.dirList, &DirList::openRequested, this, &FrmMain::DirectoryOpenRequested);
    connect(ui_.drvList, &DriveList::drivePicked, this, &FrmMain::DrivePicked);
    connect(ui_.filList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { FileDoubleClicked(FileList::NameOf(item)); });

    connect(ui_.cmdChange, &QPushButton::clicked, this, &FrmMain::ChangeClicked);
    connect(ui_.cmdCheck, &QPushButton::clicked, this, &FrmMain::CheckClicked);
    connect(ui_.chkBackup, &QCheckBox::toggled, this,
            [this](bool checked) { CaptionColourRule(ui_.chkBackup, checked); });
    connect(ui_.chkTableCheck, &QCheckBox::toggled, this,
            [this](bool checked) { CaptionColourRule(ui_.chkTableCheck, checked); });
    connect(ui_.chkWholePage, &QCheckBox::toggled, this,
            [this](bool checked) { CaptionColourRule(ui_.chkWholePage, checked); });
    connect(ui_.cmdExit, &QPushButton::clicked, this, &FrmMain::ExitClicked);
    connect(ui_.cmdLog, &QPushButton::clicked, this, &FrmMain::LogClicked);
    connect(ui_.imgOrva, &ClickablePicture::clicked, this, &FrmMain::AboutClicked);
    connect(ui_.cmdFolder, &QPushButton::clicked, this, &FrmMain::FolderPickerClicked);
}

void FrmMain::LetterConversionRule(bool checked) {
    ui_.frmOld->setEnabled(checked);
    ui_.cmbOldCP->setEnabled(checked);
    ui_.cmbNewCP->setEnabled(checked);
    ui_.Label2->setVisible(checked);
    ui_.lblPreview[0]->setVisible(checked);
    ui_.lblPreview[1]->setVisible(checked);
}

void FrmMain::WholePageRule() {
    // Only a pair of two code pages has a whole page to convert; the box keeps its tick while
    // it is off, and the run takes it for no other pair (PageJobOf). Each file's own table may
    // be a code page.
    const std::string old_name = SelectedTableName(ui_.cmbOldCP);
    ui_.chkWholePage->setEnabled(
        (CodePageOfTable(old_name).has_value() || old_name == table_names::kOwnTable) &&
        CodePageOfTable(SelectedTableName(ui_.cmbNewCP)).has_value());
}

void FrmMain::SearchReplaceRule(bool checked) {
    if (checked) {
        ui_.lblFind->setEnabled(true);
        ui_.lblReplace->setEnabled(true);
        ui_.txtSearch->setEnabled(true);
        ui_.txtReplace->setEnabled(true);
        ui_.chkCase->setEnabled(true);
        NewTableClick();
        OldTableClick();
        return;
    }
    ui_.lblFind->setEnabled(false);
    ui_.lblReplace->setEnabled(false);
    SetBoxText(ui_.txtSearch, "");
    ui_.txtSearch->setEnabled(false);
    SetBoxText(ui_.txtReplace, "");
    ui_.txtReplace->setEnabled(false);
    ui_.chkCase->setEnabled(false);
}

void FrmMain::CaptionColourRule(QCheckBox* box, bool checked) {
    // Disabled, the caption takes the palette's grey like any other disabled control.
    SetEnabledColour(box, QPalette::WindowText, checked ? colours_.ticked_caption : colours_.plain);
}

void FrmMain::TagModeRule(bool checked) {
    CaptionColourRule(ui_.chkTag, checked);
    ui_.frmTag->setVisible(checked);
    if (checked)
        ui_.frmTag->raise();
    ui_.cmdChange->setText(checked ? QString::fromUtf8("&Ukloni")
                                   : QString::fromUtf8("&Promijeni"));
    ui_.chkCase->setVisible(!checked);
    ui_.chkSRhide->setVisible(!checked);
    // The warning covers the two text boxes: Tab passes them by, and a box that had the focus
    // gives it to the tag box.
    for (QPlainTextEdit* box : {ui_.txtSearch, ui_.txtReplace}) {
        if (checked && box->hasFocus())
            ui_.chkTag->setFocus(Qt::OtherFocusReason);
        box->setFocusPolicy(checked ? Qt::NoFocus : Qt::StrongFocus);
    }
}

void FrmMain::MaskChanged() {
    try {
        ApplyMask();
    } catch (const PlatformError& error) {
        ReportRuleError(error.description());
    }
}

void FrmMain::DirectoryOpenRequested(const QByteArray& folder) {
    try {
        OpenDirectory(folder.toStdString());
    } catch (const PlatformError& error) {
        // The highlight goes back first, so that the box taking the focus opens nothing.
        ui_.dirList->HighlightOpenFolder();
        ReportRuleError(error.description());
    }
}

void FrmMain::DrivePicked(const QByteArray& drive_bytes) {
    const std::string drive = drive_bytes.toStdString();
    for (const std::string& folder : {ui_.drvList->CurrentDirectoryOn(drive), drive}) {
        try {
            OpenDirectory(folder);
            ui_.drvList->ShowDriveOf(ui_.dirList->path());
            return;
        } catch (const PlatformError&) {
            // Tried next: the drive's root; then silently back.
        }
    }
    ui_.drvList->ShowDriveOf(ui_.dirList->path());
}

void FrmMain::FileDoubleClicked(const std::string& name) {
    if (!name.empty())
        ui_.cmbMaska->setEditText(QFile::decodeName(QByteArray::fromStdString(name)));
}

void FrmMain::ReportRuleError(const std::string& description) {
    seam_->ShowMessage(description, MessageIcon::kError, kAppTitle);
}

bool FrmMain::IsKeyPreviewTarget(QObject* watched) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr)
        return false;
    const QWidget* window = widget->window();
    if (window == this)
        return true;
    // The drop-down lists of the window's combo boxes belong to it too; message boxes and the
    // log window do not.
    if (window->windowType() != Qt::Popup)
        return false;
    for (const QWidget* owner = window->parentWidget(); owner != nullptr;
         owner = owner->parentWidget()) {
        if (owner == this)
            return true;
    }
    return false;
}

bool FrmMain::IsFocusRuleControl(QObject* control) const {
    return control == ui_.cmbMaska || control == ui_.cmbMaska->lineEdit() ||
           control == ui_.txtSearch || control == ui_.txtReplace;
}

// The box a mouse event on the control belongs to: a text box takes clicks on its viewport, the
// mask on its line.
QObject* FrmMain::ClickTargetOf(QObject* control) const {
    for (QPlainTextEdit* box : {ui_.txtSearch, ui_.txtReplace}) {
        if (control == box->viewport())
            return box;
    }
    if (control == ui_.cmbMaska->lineEdit())
        return ui_.cmbMaska;
    return control;
}

// The caret at the start of the text, the whole text selected: typing replaces it.
void FrmMain::SelectWholeText(QObject* control) {
    if (control == ui_.cmbMaska || control == ui_.cmbMaska->lineEdit()) {
        QLineEdit* edit = ui_.cmbMaska->lineEdit();
        const int length = static_cast<int>(edit->text().size());
        edit->setSelection(length, -length);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = box->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
}

namespace {

// The local files and folders a drag carries, as file-system bytes.
std::vector<std::string> DraggedPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (mime == nullptr || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

}  // namespace

// Files and folders dragged anywhere over the window, its text boxes too (which would take
// their names as text), are the window's.
bool FrmMain::HandleDrag(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const std::vector<std::string> paths = DraggedPaths(drag->mimeData());
    if (paths.empty())
        return false;
    if (controller_->running()) {
        drag->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop)
        DropPaths(paths);
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    return true;
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop) &&
        HandleDrag(watched, event))
        return true;
    if (event->type() == QEvent::ShortcutOverride && IsKeyPreviewTarget(watched) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) {
        // Esc in an open drop-down list is the list's: it closes the list, and the window's Esc
        // (cmdExit) does not run.
        event->accept();
    } else if (event->type() == QEvent::KeyPress && IsKeyPreviewTarget(watched)) {
        // Any key that produces a character asks for a stop, running or not.
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
            controller_->stop_requested() = true;
    } else if (event->type() == QEvent::FocusIn && IsFocusRuleControl(watched)) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            // Not before the press: a press inside a selection only arms a drag, and its release
            // then drops the selection. Once the press has placed the caret, and again once the
            // button is released.
            clicked_box_ = ClickTargetOf(watched);
        } else {
            SelectWholeText(watched);
        }
        QMetaObject::invokeMethod(
            this, [this, watched] { SelectWholeText(watched); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonRelease && clicked_box_ != nullptr &&
               ClickTargetOf(watched) == clicked_box_) {
        QObject* box = clicked_box_;
        clicked_box_ = nullptr;
        QMetaObject::invokeMethod(
            this, [this, box] { SelectWholeText(box); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut && ClickTargetOf(watched) == clicked_box_) {
        clicked_box_ = nullptr;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
