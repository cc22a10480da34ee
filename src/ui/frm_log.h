// frmLog: the log list with its delete and save rules. A modeless window without owner; hiding
// it (cmdCancel, Esc or the close control) keeps its rows, selection, boxes and name.
#pragma once

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "log/log_list.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmora {

class DialogSeam;
class LogRowDelegate;

class FrmLog : public QWidget {
    Q_OBJECT
  public:
    // Relative log file names are resolved against start_dir.
    FrmLog(DialogSeam& seam, std::filesystem::path start_dir);

    struct Controls {
        QListWidget* lstLog = nullptr;
        QGroupBox* fraSaveLog = nullptr;
        QCheckBox* chkByte = nullptr;
        QCheckBox* chkLog = nullptr;
        QLabel* lblLogName = nullptr;
        QLineEdit* txtLog = nullptr;
        QPushButton* cmdCancel = nullptr;
        QPushButton* cmdObrisi = nullptr;
        QPushButton* cmdSpremi = nullptr;
    };
    const Controls& ui() const { return ui_; }

    // A new last row (UTF-8), whether the window is shown or not.
    void Append(const QString& row);
    // New last rows, as many calls of Append one after another leave the list, in one step.
    void Append(const QStringList& rows);
    // Shows the window, or brings it to the front.
    void ShowLog();
    // The rows with their selected state, as the save takes them.
    std::vector<LogRow> Rows() const;

    // The handlers.
    void SelectionChanged();
    void DeleteRows();
    void SaveRows();

    // The caption colours from the palette the window runs with.
    void ApplyColours();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    // Measures the rows from row first to the end of what has not been measured yet.
    void MeasureUnmeasured(qsizetype first);
    // What a hidden list has left for its showing: the rows' widths and following its end.
    void CatchUp();
    void ShowDroppedRows();

    DialogSeam& seam_;
    std::filesystem::path start_dir_;
    Controls ui_;
    LogRowDelegate* row_delegate_ = nullptr;
    // While the window is hidden: how many of the last rows are not measured yet, and whether
    // the list follows its end once it shows.
    qsizetype unmeasured_ = 0;
    bool follow_end_ = false;
    // The oldest rows dropped to keep the list at kMaxLogRows since it was last emptied, and the
    // first row that says so (none while nothing is dropped).
    unsigned long long dropped_ = 0;
    QListWidgetItem* dropped_note_ = nullptr;
};

}  // namespace velmora
