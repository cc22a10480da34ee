// frmMain: the main window. It chooses the files and the work, starts and stops runs through
// the run controller, and provides the run's window operations (QtRunHost).
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "tables/code_table.h"
#include "text/detect.h"
#include "ui/ui_colours.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScreen;
class QScrollArea;

namespace velmora {

class ClickablePicture;
class DialogSeam;
class DirList;
class DriveList;
class FileList;
class FrmLog;
class PathLabel;
class QtDialogs;
class QtRunHost;
class RunController;

class FrmMain : public QWidget {
    Q_OBJECT
  public:
    // The seam answers every modal box and the end of the program; null means real boxes.
    // The lists start at the current working directory.
    explicit FrmMain(DialogSeam* seam = nullptr);
    ~FrmMain() override;

    // The start-up sequence. False when a start-up error ends the program (its message has
    // been shown); the window must then not be shown.
    bool Load();

    struct Controls {
        QGroupBox* frmOpen = nullptr;
        DriveList* drvList = nullptr;
        QPushButton* cmdFolder = nullptr;  // beside drvList: the desktop's folder picker
        DirList* dirList = nullptr;
        QComboBox* cmbMaska = nullptr;
        FileList* filList = nullptr;
        QCheckBox* chkSubfolder = nullptr;
        QGroupBox* frmOld = nullptr;
        QLabel* lblPreview[2] = {nullptr, nullptr};
        QLabel* Label2 = nullptr;
        QComboBox* cmbOldCP = nullptr;
        QComboBox* cmbNewCP = nullptr;
        // Between two code pages, every character rather than the ten letters; enabled while
        // both selected tables are code pages.
        QCheckBox* chkWholePage = nullptr;
        QCheckBox* chkCPhide = nullptr;
        QLabel* lblBrojFiles = nullptr;
        QLabel* Label1 = nullptr;
        QLabel* lblSize = nullptr;
        QLabel* Label5 = nullptr;
        QPushButton* cmdChange = nullptr;
        QPushButton* cmdExit = nullptr;
        QPushButton* cmdCheck = nullptr;  // a check run: everything but the writing
        QCheckBox* chkBackup = nullptr;   // the old bytes stay beside each file (.bak)
        QCheckBox* chkTableCheck = nullptr;  // files whose letters are surely elsewhere stay
        ClickablePicture* imgOrva = nullptr;
        QPushButton* cmdLog = nullptr;
        QGroupBox* Frame1 = nullptr;
        QLabel* lblFind = nullptr;
        QPlainTextEdit* txtSearch = nullptr;
        QLabel* lblReplace = nullptr;
        QPlainTextEdit* txtReplace = nullptr;
        QCheckBox* chkCase = nullptr;
        QCheckBox* chkTag = nullptr;
        QCheckBox* chkSRhide = nullptr;
        QFrame* frmTag = nullptr;
        QLabel* lblWarning = nullptr;
        QLabel* lblTags = nullptr;
        PathLabel* lblIme = nullptr;
        QLabel* lblProgress = nullptr;  // during a run: the place in the folder's file set
    };
    const Controls& ui() const { return ui_; }
    // The text colours in use, from the palette the window runs with.
    const WindowColours& colours() const { return colours_; }

    FrmLog& log_window() { return *log_; }
    RunController& controller() { return *controller_; }
    QtRunHost& host() { return *host_; }
    const TableState& tables() const { return tables_; }
    DialogSeam& seam() { return *seam_; }

    // The Click handlers of the two selectors, and selection by an item's (8-bit) text, which
    // runs the handler as a user's choice does. False when no item has that text.
    void OldTableClick();
    void NewTableClick();
    bool SelectOldTableByName(const std::string& name);
    bool SelectNewTableByName(const std::string& name);
    // The 8-bit name of a selector's selected item.
    static std::string SelectedTableName(const QComboBox* selector);

    // The 8-bit texts of the search and the replacement box (CR LF line ends), and setting them.
    std::string SearchText() const;
    std::string ReplaceText() const;
    static void SetBoxText(QPlainTextEdit* box, const std::string& bytes);
    static std::string BoxText(const QPlainTextEdit* box);

    // dirList opens the folder and filList follows it. Throws PlatformError when it cannot be
    // listed; dirList then stays where it was.
    void OpenDirectory(const std::string& folder);
    // The text of cmbMaska (file-system text) and setting it; the mask rule follows either way.
    std::string MaskText() const;
    void SetMaskText(const std::string& text);
    // The mask rule: the pattern of filList becomes the text of cmbMaska. Throws PlatformError.
    void ApplyMask();

    // cmdChange, cmdCheck, cmdExit, cmdLog and imgOrva.
    void ChangeClicked();
    void CheckClicked();
    // True while a run started by cmdCheck runs.
    bool check_run() const { return check_run_; }
    void ExitClicked();
    void LogClicked();
    void AboutClicked();
    // cmdFolder: the folder picker, opened at the open folder; the folder chosen is opened.
    void FolderPickerClicked();
    // Dropped local paths (file-system bytes): a folder is opened; files open their folder
    // (that of the first) with those of them that the file list shows selected. False when
    // nothing could be taken (a run going, or no path).
    bool DropPaths(const std::vector<std::string>& paths);

    // Ends the program at once: both windows go, the event loop ends with the code.
    void EndProgramNow(int exit_code);
    bool program_ended() const { return program_ended_; }
    // Set when the window was closed during a run; the run ends the program at its next pause.
    bool end_requested() const { return end_requested_; }

    // The client area that holds every control, at its classic size; the window shows it in a
    // scroll area, which scrolls only where the screen is too small for it.
    QWidget* face() const { return face_; }
    static constexpr QSize kFaceSize{520, 455};
    // The smallest a window fitted to a small screen may be made.
    static constexpr QSize kSmallestFittedSize{200, 150};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    QMargins FrameMargins() const;
    void FitToScreen();
    void FitToScreenAgain();
    void WatchScreen(QScreen* screen);

    void BuildControls();
    void BuildFileChoice();
    void BuildTableChoice();
    void BuildCounters();
    void BuildSearchReplace();
    void ConnectRules();
    void ApplyColours();
    void StartAtWorkingDirectory();

    // The rules of frm_main_rules.cpp.
    void LetterConversionRule(bool checked);
    void SearchReplaceRule(bool checked);
    void WholePageRule();
    void CaptionColourRule(QCheckBox* box, bool checked);
    void TagModeRule(bool checked);
    void MaskChanged();
    void SelectWholeText(QObject* control);
    bool IsFocusRuleControl(QObject* control) const;
    QObject* ClickTargetOf(QObject* control) const;
    void DirectoryOpenRequested(const QByteArray& folder);
    void DrivePicked(const QByteArray& drive);
    void FileDoubleClicked(const std::string& name);
    // A rule's error: its description in a box; the program goes on.
    void ReportRuleError(const std::string& description);

    void SetPreview(int index, const std::string& bytes);
    // A file's tooltip in filList: its table as the detection reads it (walker_texts'
    // DetectionText), or why it cannot be read.
    QString FileTableText(const std::string& folder, const std::string& name);
    bool IsKeyPreviewTarget(QObject* watched) const;
    void AppendSelectorNames(const std::vector<std::string>& names);
    void NameControls();
    static void NameByHiddenLabel(QWidget* control, const char* label_name, const char* text);
    void SetTabOrder();
    bool HandleDrag(QObject* watched, QEvent* event);

    QScrollArea* scroller_ = nullptr;
    QWidget* face_ = nullptr;
    // What the window was last fitted to: the screen's available area and the frame.
    std::pair<QRect, QMargins> fitted_for_;
    bool watching_screen_ = false;
    QMetaObject::Connection screen_watch_;

    std::unique_ptr<QtDialogs> own_seam_;
    DialogSeam* seam_;
    std::filesystem::path start_dir_;
    TableState tables_;
    Controls ui_;
    WindowColours colours_;
    std::unique_ptr<FrmLog> log_;
    std::unique_ptr<QtRunHost> host_;
    std::unique_ptr<RunController> controller_;
    // The box that a click has just entered, until that click's button is released.
    QObject* clicked_box_ = nullptr;
    // The tables the file list's tooltips tell apart, made at the first tooltip (again once the
    // table file has been read).
    std::unique_ptr<TableDetector> file_detector_;
    bool detector_custom_ = false;
    bool end_requested_ = false;
    bool check_run_ = false;
    bool program_ended_ = false;
};

}  // namespace velmora
