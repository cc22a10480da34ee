#include "ui/frm_log.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "ui/dialog_seam.h"
#include "ui/logo.h"
#include "ui/ui_colours.h"
#include "ui/ui_fonts.h"

namespace velmora {

// Every row as wide as the widest row given so far: with uniform item sizes the list measures
// only its first row, and a longer one would be cut off instead of scrolled to.
class LogRowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // False when the widest row stays as it was.
    bool Measure(const QStringList& rows, const QFontMetrics& metrics) {
        int widest = widest_;
        for (const QString& row : rows)
            widest = std::max(widest, metrics.horizontalAdvance(row));
        if (widest == widest_)
            return false;
        widest_ = widest;
        return true;
    }
    void Forget() { widest_ = 0; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int margins =
            size.width() - option.fontMetrics.horizontalAdvance(index.data().toString());
        size.setWidth(std::max(size.width(), widest_ + margins));
        return size;
    }

  private:
    int widest_ = 0;
};

FrmLog::FrmLog(DialogSeam& seam, std::filesystem::path start_dir)
    : QWidget(nullptr), seam_(seam), start_dir_(std::move(start_dir)) {
    setObjectName("frmLog");
    setWindowTitle(QString::fromUtf8("vlm - log datoteka"));
    setWindowIcon(WindowIcon());
    resize(320, 360);
    setMinimumSize(320, 360);
    BuildControls();
    ApplyColours();
}

// The list takes what the window gains; the controls below it keep their place under it.
void FrmLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int below = height() - 360;
    ui_.lstLog->setGeometry(0, 0, width(), 236 + below);
    ui_.fraSaveLog->move(6, 242 + below);
    ui_.lblLogName->move(6, 310 + below);
    ui_.txtLog->move(6, 328 + below);
    int y = 246 + below;
    for (QPushButton* button : {ui_.cmdCancel, ui_.cmdObrisi, ui_.cmdSpremi}) {
        button->move(230, y);
        y += 41;
    }
}

void FrmLog::ApplyColours() {
    const WindowColours colours = ColoursFor(palette());
    SetFrameCaptionColour(ui_.fraSaveLog, colours.frame_caption, colours.disabled_caption);
    SetEnabledColour(ui_.lblLogName, QPalette::WindowText, colours.address);
}

void FrmLog::BuildControls() {
    const QFont control_font = UiFont(FontFace::kArial, 8.25);

    ui_.lstLog = new QListWidget(this);
    ui_.lstLog->setObjectName("lstLog");
    ui_.lstLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.lstLog->setUniformItemSizes(true);
    ui_.lstLog->setTextElideMode(Qt::ElideNone);
    ui_.lstLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    row_delegate_ = new LogRowDelegate(ui_.lstLog);
    ui_.lstLog->setItemDelegate(row_delegate_);
    ui_.lstLog->setGeometry(0, 0, 320, 236);

    ui_.fraSaveLog = new QGroupBox(QString::fromUtf8("Opcije spremanja "), this);
    ui_.fraSaveLog->setObjectName("fraSaveLog");
    ui_.fraSaveLog->setFont(control_font);
    ui_.fraSaveLog->setGeometry(6, 242, 214, 62);

    ui_.chkByte = new QCheckBox(QString::fromUtf8("Veličina datoteke uz ime"), ui_.fraSaveLog);
    ui_.chkByte->setObjectName("chkByte");
    ui_.chkByte->setFont(control_font);
    ui_.chkByte->setGeometry(8, 18, 200, 18);
    ui_.chkByte->setChecked(true);

    ui_.chkLog = new QCheckBox(QString::fromUtf8("Samo označene redove"), ui_.fraSaveLog);
    ui_.chkLog->setObjectName("chkLog");
    ui_.chkLog->setFont(control_font);
    ui_.chkLog->setGeometry(8, 38, 200, 18);
    ui_.chkLog->setChecked(false);
    ui_.chkLog->setEnabled(false);

    ui_.lblLogName = new QLabel(QString::fromUtf8("Ime log datoteke:"), this);
    ui_.lblLogName->setObjectName("lblLogName");
    ui_.lblLogName->setFont(control_font);
    ui_.lblLogName->setGeometry(6, 310, 214, 16);

    ui_.txtLog = new QLineEdit(QString::fromUtf8("vlm-log.txt"), this);
    ui_.txtLog->setObjectName("txtLog");
    ui_.txtLog->setGeometry(6, 328, 214, 24);

    ui_.cmdCancel = new QPushButton(QString::fromUtf8("&Zatvori"), this);
    ui_.cmdCancel->setObjectName("cmdCancel");
    ui_.cmdObrisi = new QPushButton(QString::fromUtf8("&Obriši"), this);
    ui_.cmdObrisi->setObjectName("cmdObrisi");
    ui_.cmdSpremi = new QPushButton(QString::fromUtf8("&Spremi"), this);
    ui_.cmdSpremi->setObjectName("cmdSpremi");
    int y = 246;
    for (QPushButton* button : {ui_.cmdCancel, ui_.cmdObrisi, ui_.cmdSpremi}) {
        button->setFont(control_font);
        button->setAutoDefault(false);
        button->setGeometry(230, y, 84, 26);
        y += 41;
    }
    ui_.lblLogName->raise();
    ui_.lstLog->setAccessibleName(QString::fromUtf8("Redovi loga"));
    ui_.txtLog->setAccessibleName(QString::fromUtf8("Ime log datoteke"));

    // cmdCancel is the cancel button: Esc presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, ui_.cmdCancel, &QPushButton::click);

    connect(ui_.lstLog, &QListWidget::itemSelectionChanged, this, &FrmLog::SelectionChanged);
    connect(ui_.cmdCancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui_.cmdObrisi, &QPushButton::clicked, this, &FrmLog::DeleteRows);
    connect(ui_.cmdSpremi, &QPushButton::clicked, this, &FrmLog::SaveRows);
}

void FrmLog::Append(const QString& row) {
    Append(QStringList{row});
}

// While the window is hidden nobody sees how wide its rows are or where the list stands, and
// measuring every row and laying out the whole list for each batch costs a run more than its
// files do. So a hidden list takes its rows at once (they are saved, deleted and counted as
// ever) and measures them and follows its end once, when the window shows, which leaves it as
// the batches one after another would have left it.
void FrmLog::Append(const QStringList& rows) {
    const qsizetype max = static_cast<qsizetype>(kMaxLogRows);
    const qsizetype count = ui_.lstLog->count();
    // A full list drops its oldest rows, and of a batch longer than the list only the last rows
    // stay; that is no selection change of the user's. Its first row then says how many rows
    // are not there, so that neither the list nor a file saved from it passes for the whole log.
    qsizetype skip = 0;
    if (count + rows.size() > max) {
        const qsizetype note = dropped_note_ != nullptr ? 1 : 0;
        const qsizetype kept = count - note;
        const qsizetype drop = kept + rows.size() - (max - 1);
        const qsizetype old_rows = std::min(drop, kept);
        // The widest row given so far counts a dropped one too.
        if (count - unmeasured_ < note + old_rows)
            MeasureUnmeasured(note + old_rows);
        unmeasured_ = std::min(unmeasured_, count - note - old_rows);
        const QSignalBlocker blocker(ui_.lstLog);
        ui_.lstLog->model()->removeRows(static_cast<int>(note), static_cast<int>(old_rows));
        skip = drop - old_rows;
        dropped_ += static_cast<unsigned long long>(drop);
        ShowDroppedRows();
    }
    if (skip >= rows.size())
        return;
    const QStringList added = skip == 0 ? rows : rows.mid(skip);
    // The list follows its end while the user has not scrolled away from it.
    const QScrollBar* bar = ui_.lstLog->verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    if (!isVisible()) {
        ui_.lstLog->addItems(added);
        unmeasured_ += added.size();
        follow_end_ = follow_end_ || at_end;
        return;
    }
    if (row_delegate_->Measure(added, ui_.lstLog->fontMetrics()) && ui_.lstLog->count() > 0)
        emit row_delegate_->sizeHintChanged(ui_.lstLog->model()->index(0, 0));
    ui_.lstLog->addItems(added);
    if (at_end)
        ui_.lstLog->scrollToBottom();
}

// The first row, which says how many of the oldest rows the list has dropped.
void FrmLog::ShowDroppedRows() {
    const QString text = QString::fromStdString(DroppedRowsRow(dropped_));
    if (dropped_note_ == nullptr) {
        dropped_note_ = new QListWidgetItem(text);
        const QSignalBlocker blocker(ui_.lstLog);
        ui_.lstLog->insertItem(0, dropped_note_);
    } else {
        dropped_note_->setText(text);
    }
    if (row_delegate_->Measure({text}, ui_.lstLog->fontMetrics()))
        emit row_delegate_->sizeHintChanged(ui_.lstLog->model()->index(0, 0));
}

void FrmLog::MeasureUnmeasured(qsizetype first) {
    const qsizetype count = ui_.lstLog->count();
    QStringList rows;
    rows.reserve(first - (count - unmeasured_));
    for (qsizetype row = count - unmeasured_; row < first; ++row)
        rows.append(ui_.lstLog->item(static_cast<int>(row))->text());
    if (row_delegate_->Measure(rows, ui_.lstLog->fontMetrics()) && count > 0)
        emit row_delegate_->sizeHintChanged(ui_.lstLog->model()->index(0, 0));
}

void FrmLog::CatchUp() {
    if (unmeasured_ > 0) {
        MeasureUnmeasured(ui_.lstLog->count());
        // The list lays its rows out again at once, with its scroll bars, before it finds its end.
        ui_.lstLog->doItemsLayout();
    }
    unmeasured_ = 0;
    if (follow_end_)
        ui_.lstLog->scrollToBottom();
    follow_end_ = false;
}

void FrmLog::showEvent(QShowEvent* event) {
    CatchUp();
    QWidget::showEvent(event);
}

void FrmLog::ShowLog() {
    const bool first_show = isHidden();
    show();
    raise();
    activateWindow();
    if (first_show)
        ui_.lstLog->setFocus();
}

std::vector<LogRow> FrmLog::Rows() const {
    std::vector<LogRow> rows;
    rows.reserve(static_cast<std::size_t>(ui_.lstLog->count()));
    for (int row = 0; row < ui_.lstLog->count(); ++row) {
        const QListWidgetItem* item = ui_.lstLog->item(row);
        rows.push_back({item->text().toStdString(), item->isSelected()});
    }
    return rows;
}

void FrmLog::SelectionChanged() {
    const bool any = !ui_.lstLog->selectedItems().isEmpty();
    ui_.chkLog->setEnabled(any);
    ui_.chkLog->setChecked(any);
}

void FrmLog::DeleteRows() {
    CatchUp();
    if (ui_.chkLog->isChecked()) {
        for (int row = ui_.lstLog->count() - 1; row >= 0; --row) {
            QListWidgetItem* item = ui_.lstLog->item(row);
            if (!item->isSelected())
                continue;
            // Without its first row the list counts its dropped rows afresh.
            if (item == dropped_note_) {
                dropped_note_ = nullptr;
                dropped_ = 0;
            }
            delete ui_.lstLog->takeItem(row);
        }
    } else {
        ui_.lstLog->clear();
        row_delegate_->Forget();
        dropped_note_ = nullptr;
        dropped_ = 0;
    }
    ui_.chkLog->setEnabled(false);
    ui_.chkLog->setChecked(false);
}

void FrmLog::SaveRows() {
    const std::string box = QFile::encodeName(ui_.txtLog->text()).toStdString();
    const std::string name = LogFileName(box);
    if (name != box)
        ui_.txtLog->setText(QFile::decodeName(QByteArray::fromStdString(name)));
    const std::filesystem::path given(name);
    const std::filesystem::path path = given.is_absolute() ? given : start_dir_ / given;
    try {
        SaveLogFile(path.string(), Rows(), ui_.chkLog->isChecked(), ui_.chkByte->isChecked());
    } catch (const PlatformError& error) {
        seam_.ShowMessageOver(this, error.description(), MessageIcon::kError, BoxTitle(""));
    } catch (const std::exception& error) {
        seam_.ShowMessageOver(
            this,
            "Log datoteka '" + ShownPath(path.string()) + "' nije spremljena. " + error.what(),
            MessageIcon::kError, BoxTitle(""));
    }
}

void FrmLog::closeEvent(QCloseEvent* event) {
    // The close control hides the window like cmdCancel; the rows stay.
    event->ignore();
    hide();
}

}  // namespace velmora
