#include "ui/qt_run_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegion>

#include <algorithm>

#include "base/platform_error.h"
#include "run/run_controller.h"
#include "ui/dialog_seam.h"
#include "ui/dir_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/frm_main.h"
#include "ui/path_label.h"

namespace velmora {

std::string FolderProgressText(std::size_t number, std::size_t total) {
    return "datoteka " + std::to_string(number) + " od " + std::to_string(total);
}

// The place in the folder on one line where it fits the label, else on two, "od" starting the
// second: every digit is shown (the label holds two lines).
QString FittedProgressText(const QString& text, const QLabel& label) {
    if (label.fontMetrics().horizontalAdvance(text) <= label.contentsRect().width())
        return text;
    QString lines = text;
    const qsizetype at = lines.lastIndexOf(QStringLiteral(" od "));
    if (at >= 0)
        lines[at] = QLatin1Char('\n');
    return lines;
}

QtRunHost::QtRunHost(FrmMain& window) : window_(window) {
    clock_.start();
}

// The run reads its settings once for every piece of text. During a run the controls change
// only when events run or by the host's own calls, so what was read is kept until then.
RunOptions QtRunHost::ReadRunOptions() {
    if (running_ && options_)
        return *options_;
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
    options.whole_page = ui.chkWholePage->isChecked();
    options.search_text = window_.SearchText();
    options.replace_text = window_.ReplaceText();
    options.start_folder = ui.dirList->path();
    options.dry_run = window_.check_run();
    options.backup_suffix = ui.chkBackup->isChecked() ? kDefaultBackupSuffix : "";
    options.table_check = ui.chkTableCheck->isChecked();
    if (running_)
        options_ = options;
    return options;
}

// Running the events costs a pass over every event source, and painting what changed since the
// last pass (the folder lists, which a walk rebuilds for every folder, and the counters) costs
// several times the work on a small file, while a run pauses before every file and every piece.
// So a pause runs them only when the last pass is kEventIntervalNs old (and always at the run's
// first pause): a click on Stop, a key, the close control or a queued call reaches the run that
// much later at most, far below what a person notices, and still at a pause, never inside the
// writing of a file; the window is painted once a frame at most. The stop request itself is
// seen by every pause. The counters' latest values and the rows given since the last pass go
// into their controls first, so that the pass paints them and a click finds every row before it.
void QtRunHost::PumpEvents() {
    ForgetListing();
    ++pause_count_;
    if (clock_.nsecsElapsed() - events_at_ >= kEventIntervalNs) {
        ShowPending();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        events_at_ = clock_.nsecsElapsed();
        options_.reset();
    }
    if (window_.end_requested() || window_.program_ended()) {
        ShowPending();
        running_ = false;
        window_.EndProgramNow(0);
        throw ProgramEnded{};
    }
}

Answer QtRunHost::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                 const std::string& title) {
    ShowPending();
    // The walker asks about a read-only file under its own title: Yes there removes the file's
    // protection, so Enter answers No. The controller's question whether to stay in the start
    // folder carries the application title; Yes, the answer it recommends, is the safe one.
    const Answer safe = title == kWalkerTitle ? Answer::kNo : Answer::kYes;
    const Answer answer = window_.seam().AskYesNoCancel(text, icon, BoxTitle(title), safe);
    AfterBox();
    return answer;
}

void QtRunHost::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    ShowPending();
    window_.seam().ShowMessage(text, icon, BoxTitle(title));
    AfterBox();
}

void QtRunHost::ShowPageKept(const std::string& path, const std::string& text, MessageIcon icon,
                             const std::string& title) {
    if (page_kept_shown_)
        return;
    page_kept_shown_ = true;
    ShowMessageAbout(path,
                     text +
                         "\r\n\r\nSvaka takva datoteka ima svoj red u logu; za ostale ovaj rad "
                         "ne prikazuje poruku.",
                     icon, title);
}

// A box runs events of its own while it waits, and may wait long; what came in meanwhile for the
// window (a click on Stop queued from the box) runs at the next pause.
void QtRunHost::AfterBox() {
    ForgetListing();
    options_.reset();
    events_at_ = -kEventIntervalNs;
}

// While a run goes, its rows gather and go into the log list together at the next pause that runs
// events (before them, so a click in the log window finds every row given before it), at a box
// and at the end of the run; the list takes a batch in about the time it takes one row.
void QtRunHost::AppendLog(const std::string& row) {
    ForgetListing();
    if (running_) {
        log_rows_.append(QString::fromStdString(row));
        return;
    }
    window_.log_window().Append(QString::fromStdString(row));
}

void QtRunHost::ShowPendingLog() {
    if (log_rows_.isEmpty())
        return;
    window_.log_window().Append(log_rows_);
    log_rows_.clear();
}

void QtRunHost::ShowCurrentFile(const std::string& path) {
    SetCounter(kCurrentFile, path);
}

void QtRunHost::ShowFileCount(const std::string& text) {
    SetCounter(kFileCount, text);
}

void QtRunHost::ShowByteCount(const std::string& text) {
    SetCounter(kByteCount, text);
}

void QtRunHost::ShowFilesWord(const std::string& text) {
    SetCounter(kFilesWord, text);
}

void QtRunHost::ShowFolderProgress(std::size_t number, std::size_t total) {
    SetCounter(kFolderProgress, FolderProgressText(number, total));
}

// A run changes the counters thousands of times a second, far more often than a screen shows
// a frame, and putting each value in its label would cost more than the work on a small file.
// So while a run goes a counter only keeps its latest value, and the labels take the values
// that wait at the next pause that runs events, which paints them (at most kEventIntervalNs
// later), at a box, before the rewrite of a large file and at the end of the run: the screen
// never shows a value the counter has left for longer than the eye can tell.
void QtRunHost::SetCounter(Counter counter, const std::string& text) {
    ForgetListing();
    CounterShow& show = counters_[counter];
    show.pending = text;
    show.has_pending = true;
    if (!running_)
        ShowPendingCounters();
}

QRect QtRunHost::ShowCounter(Counter counter) {
    CounterShow& show = counters_[counter];
    if (!show.has_pending)
        return {};
    show.has_pending = false;
    const FrmMain::Controls& ui = window_.ui();
    QLabel* label = nullptr;
    QRect area;  // the label's place before, on the window's face (whose own child it is)
    switch (counter) {
        case kCurrentFile:
            label = ui.lblIme;
            ui.lblIme->SetPath(QFile::decodeName(QByteArray::fromStdString(show.pending)));
            break;
        case kFileCount:
        case kByteCount: {
            // A number sizes its label to its text and keeps the right edge.
            label = counter == kFileCount ? ui.lblBrojFiles : ui.lblSize;
            label->setText(QString::fromStdString(show.pending));
            const QRect old = label->geometry();
            const int width = std::max(label->sizeHint().width(), 8);
            label->setGeometry(old.right() + 1 - width, old.y(), width, old.height());
            area = old;
            break;
        }
        case kFilesWord:
            label = ui.Label1;
            label->setText(QString::fromStdString(show.pending));
            break;
        case kFolderProgress:
            label = ui.lblProgress;
            label->setText(FittedProgressText(QString::fromStdString(show.pending), *label));
            break;
    }
    return area.united(label->geometry());
}

void QtRunHost::ShowPending() {
    ShowPendingCounters();
    ShowPendingLog();
}

QRegion QtRunHost::ShowPendingCounters() {
    QRegion changed;
    for (int counter = 0; counter < kCounterCount; ++counter)
        changed += ShowCounter(static_cast<Counter>(counter));
    return changed;
}

// No events run during the rewrite of a large file: the labels that change are painted now,
// together, in one pass over the window.
void QtRunHost::ShowProgressNow() {
    const QRegion changed = ShowPendingCounters();
    if (!changed.isEmpty())
        window_.face()->repaint(changed);
}

// The walk asks for a folder's subfolders or files right after opening it; the lists that the
// opening has just read from the disk are used for that, instead of reading them once more.
void QtRunHost::OpenFolder(const std::string& folder) {
    options_.reset();
    const FrmMain::Controls& ui = window_.ui();
    if (folder == ui.dirList->path()) {
        window_.OpenDirectory(folder);  // opens nothing; what was read is still as fresh
        return;
    }
    const bool files_elsewhere = folder != ui.filList->folder();
    ForgetListing();
    window_.OpenDirectory(folder);
    // Outside a run nothing asks for the lists right after, and a caller may have changed the
    // disk in between.
    subfolders_read_ = running_;
    files_read_ = running_ && files_elsewhere;
}

std::vector<std::string> QtRunHost::ListSubfolders() {
    DirList* list = window_.ui().dirList;
    if (!subfolders_read_)
        list->Refresh();
    subfolders_read_ = running_;
    return list->subfolders();
}

std::vector<std::string> QtRunHost::ListFiles() {
    if (!subfolders_read_)
        window_.ui().dirList->Refresh();
    FileList* files = window_.ui().filList;
    if (!files_read_)
        files->Refresh();
    subfolders_read_ = files_read_ = running_;
    return files->Names();
}

std::string QtRunHost::CurrentFileName() {
    return window_.ui().filList->CurrentName();
}

void QtRunHost::SetMaskText(const std::string& text) {
    ForgetListing();
    options_.reset();
    window_.SetMaskText(text);
}

std::vector<std::string> QtRunHost::SelectedFileNames() {
    return window_.ui().filList->SelectedNames();
}

void QtRunHost::SyncFileList() {
    ForgetListing();
    options_.reset();
    FileList* files = window_.ui().filList;
    try {
        files->SetFolder(window_.ui().dirList->path());
        files->SetPattern(window_.MaskText());
    } catch (const PlatformError&) {
        // A folder that cannot be listed any more shows no files; the run goes on.
    }
}

void QtRunHost::ShowRunState(RunState state) {
    ForgetListing();
    options_.reset();
    ShowPending();
    const FrmMain::Controls& ui = window_.ui();
    const bool running = state == RunState::kRunning;
    running_ = running;
    events_at_ = -kEventIntervalNs;
    if (running)
        page_kept_shown_ = false;
    ui.cmdExit->setText(running ? QString::fromUtf8("&Stop") : QString::fromUtf8("Izla&z"));
    ui.cmdChange->setEnabled(!running);
    ui.cmdCheck->setEnabled(!running);
    ui.chkBackup->setEnabled(!running);
    ui.chkTableCheck->setEnabled(!running);
    ui.cmdFolder->setEnabled(!running);  // the folder a run starts in is fixed
    // The place in a folder means something only while a run goes.
    ui.lblProgress->clear();
    if (!running) {
        for (QCheckBox* option : ticked_before_check_)
            option->setChecked(true);
        ticked_before_check_.clear();
        ui.cmdChange->setFocus();
    }
}

// A real run leaves the subfolders and tag mode off; a check run leaves every control as it was,
// so that the run after it does what the check showed: a box it unticks (Yes at the question
// whether to stay in the start folder, which holds for the check's walk, and the end of the run)
// is ticked again when it ends.
void QtRunHost::UncheckOption(OptionBox box) {
    ForgetListing();
    options_.reset();
    const FrmMain::Controls& ui = window_.ui();
    QCheckBox* option = box == OptionBox::kSubfolder ? ui.chkSubfolder : ui.chkTag;
    if (window_.check_run() && option->isChecked() &&
        std::find(ticked_before_check_.begin(), ticked_before_check_.end(), option) ==
            ticked_before_check_.end())
        ticked_before_check_.push_back(option);
    option->setChecked(false);
}

void QtRunHost::EndProgram() {
    ForgetListing();
    options_.reset();
    ShowPending();
    running_ = false;
    window_.EndProgramNow(1);
}

}  // namespace velmora
