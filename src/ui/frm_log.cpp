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
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "ui/dialog_seam.h"
#include "ui/logo.h"
#include "ui/ui_fonts.h"

namespace velmora {

FrmLog::FrmLog(DialogSeam& seam, std::filesystem::path start_dir)
    : QWidget(nullptr), seam_(seam), start_dir_(std::move(start_dir)) {
    setObjectName("frmLog");
    setWindowTitle(QString::fromUtf8("vlm - log datoteka"));
    setWindowIcon(WindowIcon());
    resize(320, 360);
    BuildControls();
}

void FrmLog::BuildControls() {
    const QFont control_font = UiFont(FontFace::kArial, 8.25);

    ui_.lstLog = new QListWidget(this);
    ui_.lstLog->setObjectName("lstLog");
    ui_.lstLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.lstLog->setUniformItemSizes(true);
    ui_.lstLog->setGeometry(0, 0, 320, 236);

    ui_.fraSaveLog = new QGroupBox(QString::fromUtf8("Opcije spremanja "), this);
    ui_.fraSaveLog->setObjectName("fraSaveLog");
    ui_.fraSaveLog->setFont(control_font);
    ui_.fraSaveLog->setGeometry(6, 242, 214, 62);
    ui_.fraSaveLog->setStyleSheet(QStringLiteral("QGroupBox#fraSaveLog::title { color: %1; }")
                                      .arg(palette().color(QPalette::HighlightedText).name()));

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
    QPalette name_palette = ui_.lblLogName->palette();
    name_palette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    ui_.lblLogName->setPalette(name_palette);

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

void FrmLog::Append(const QStringList& rows) {
    const qsizetype max = static_cast<qsizetype>(kMaxLogRows);
    const qsizetype count = ui_.lstLog->count();
    // A full list drops its oldest rows, and of a batch longer than the list only the last rows
    // stay; that is no selection change of the user's.
    const qsizetype drop = count + rows.size() - max;
    qsizetype skip = 0;
    if (drop > 0) {
        const qsizetype old_rows = std::min(drop, count);
        const QSignalBlocker blocker(ui_.lstLog);
        ui_.lstLog->model()->removeRows(0, static_cast<int>(old_rows));
        skip = drop - old_rows;
    }
    if (skip < rows.size())
        ui_.lstLog->addItems(skip == 0 ? rows : rows.mid(skip));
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
    if (ui_.chkLog->isChecked()) {
        for (int row = ui_.lstLog->count() - 1; row >= 0; --row) {
            if (ui_.lstLog->item(row)->isSelected())
                delete ui_.lstLog->takeItem(row);
        }
    } else {
        ui_.lstLog->clear();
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
        seam_.ShowMessage(error.description(), MessageIcon::kError, BoxTitle(""));
    } catch (const std::exception& error) {
        seam_.ShowMessage(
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
