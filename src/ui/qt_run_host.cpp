#include "ui/qt_run_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "run/run_controller.h"
#include "tables/platform_error.h"
#include "ui/dialog_seam.h"
#include "ui/dir_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/frm_main.h"

namespace velmora {

namespace {

// A counter label sizes itself to its text and keeps its right edge.
void ShowNow(QLabel* label, const std::string& text, bool keep_right_edge) {
    label->setText(QString::fromStdString(text));
    if (keep_right_edge) {
        const QRect old = label->geometry();
        const int width = std::max(label->sizeHint().width(), 8);
        label->setGeometry(old.right() + 1 - width, old.y(), width, old.height());
    }
    label->repaint();
}

}  // namespace

RunOptions QtRunHost::ReadRunOptions() {
    const FrmMain::Controls& ui = window_.ui();
    RunOptions options;
    options.convert_letters = ui.chkCPhide->isChecked();
    options.search_replace = ui.chkSRhide->isChecked();
    options.search_box_shown = !ui.chkSRhide->isHidden();
    options.case_sensitive = ui.chkCase->isChecked();
    options.strip_tags = ui.chkTag->isChecked();
    options.include_subfolders = ui.chkSubfolder->isChecked();
    options.mask = window_.MaskText();
    options.old_table_name = FrmMain::SelectedTableName(ui.cmbOldCP);
    options.new_table_name = FrmMain::SelectedTableName(ui.cmbNewCP);
    options.search_text = window_.SearchText();
    options.replace_text = window_.ReplaceText();
    options.start_folder = ui.dirList->path();
    return options;
}

void QtRunHost::PumpEvents() {
    ++pause_count_;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (window_.end_requested() || window_.program_ended()) {
        window_.EndProgramNow(0);
        throw ProgramEnded{};
    }
}

Answer QtRunHost::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                 const std::string& title) {
    return window_.seam().AskYesNoCancel(text, icon, BoxTitle(title));
}

void QtRunHost::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    window_.seam().ShowMessage(text, icon, BoxTitle(title));
}

void QtRunHost::AppendLog(const std::string& row) {
    window_.log_window().Append(QString::fromStdString(row));
}

void QtRunHost::ShowCurrentFile(const std::string& path) {
    QLabel* label = window_.ui().lblIme;
    label->setText(QFile::decodeName(QByteArray::fromStdString(path)));
    label->repaint();
}

void QtRunHost::ShowFileCount(const std::string& text) {
    ShowNow(window_.ui().lblBrojFiles, text, true);
}

void QtRunHost::ShowByteCount(const std::string& text) {
    ShowNow(window_.ui().lblSize, text, true);
}

void QtRunHost::ShowFilesWord(const std::string& text) {
    ShowNow(window_.ui().Label1, text, false);
}

void QtRunHost::OpenFolder(const std::string& folder) {
    window_.OpenDirectory(folder);
}

std::vector<std::string> QtRunHost::ListSubfolders() {
    DirList* list = window_.ui().dirList;
    list->Refresh();
    return list->subfolders();
}

std::vector<std::string> QtRunHost::ListFiles() {
    window_.ui().dirList->Refresh();
    FileList* files = window_.ui().filList;
    files->Refresh();
    return files->Names();
}

std::string QtRunHost::CurrentFileName() {
    return window_.ui().filList->CurrentName();
}

void QtRunHost::SetMaskText(const std::string& text) {
    window_.SetMaskText(text);
}

std::vector<std::string> QtRunHost::SelectedFileNames() {
    return window_.ui().filList->SelectedNames();
}

void QtRunHost::SyncFileList() {
    FileList* files = window_.ui().filList;
    try {
        files->SetFolder(window_.ui().dirList->path());
        files->SetPattern(window_.MaskText());
    } catch (const PlatformError&) {
        // A folder that cannot be listed any more shows no files; the run goes on.
    }
}

void QtRunHost::ShowRunState(RunState state) {
    const FrmMain::Controls& ui = window_.ui();
    const bool running = state == RunState::kRunning;
    ui.cmdExit->setText(running ? QString::fromUtf8("&Stop") : QString::fromUtf8("Izla&z"));
    ui.cmdChange->setEnabled(!running);
    if (!running)
        ui.cmdChange->setFocus();
}

void QtRunHost::UncheckOption(OptionBox box) {
    const FrmMain::Controls& ui = window_.ui();
    (box == OptionBox::kSubfolder ? ui.chkSubfolder : ui.chkTag)->setChecked(false);
}

void QtRunHost::EndProgram() {
    window_.EndProgramNow(1);
}

}  // namespace velmora
