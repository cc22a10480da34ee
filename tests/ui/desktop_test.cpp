// The window as a desktop user meets it: Esc in an open drop-down list, a click into a text
// box, the start-up row's time, dropping folders and files, the folder picker, the names a
// screen reader reads, the About box from the keyboard and the progress within a folder.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "ui/date_time_text.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/frm_log.h"
#include "ui/logo.h"
#include "ui/path_label.h"
#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

class DesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void escapeInAnOpenListClosesOnlyTheList_data();
    void escapeInAnOpenListClosesOnlyTheList();
    void clickIntoATextBoxSelectsItsText_data();
    void clickIntoATextBoxSelectsItsText();
    void longPreviewsShowTheirStart_data();
    void longPreviewsShowTheirStart();
    void droppedFoldersAndFilesOpen_data();
    void droppedFoldersAndFilesOpen();
    void dropDuringARunIsRefused();
    void folderPickerOpensTheFolderChosen();
    void folderButtonIsOffDuringARun();
    void maskListOffersBothPageEndings();
    void everyControlHasANameAndCaptionlessOnesATooltip();
    void namesFollowTheCaptionsAndValuesAreRead_data();
    void namesFollowTheCaptionsAndValuesAreRead();
    void aboutBoxFromTheKeyboard_data();
    void aboutBoxFromTheKeyboard();
    void runShowsItsPlaceInTheFolder();
    void placeInTheFolderShowsEveryDigit_data();
    void placeInTheFolderShowsEveryDigit();
    void currentFileKeepsItsNameInALongPath_data();
    void currentFileKeepsItsNameInALongPath();
    void timeFormatsLoseTheirZoneFields_data();
    void timeFormatsLoseTheirZoneFields();
    void startupTimeHasNoEmptyBrackets_data();
    void startupTimeHasNoEmptyBrackets();

  private:
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

void DesktopTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    dir_->Write("a.htm", "a");
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenShownMainWindow(*seam_);
    QVERIFY(window_ != nullptr);
}

void DesktopTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
}

void DesktopTest::escapeInAnOpenListClosesOnlyTheList_data() {
    QTest::addColumn<QString>("selector");
    QTest::newRow("old table") << "cmbOldCP";
    QTest::newRow("new table") << "cmbNewCP";
    QTest::newRow("mask") << "cmbMaska";
    QTest::newRow("drives") << "drvList";
}

void DesktopTest::escapeInAnOpenListClosesOnlyTheList() {
    QFETCH(QString, selector);
    auto* combo = window_->findChild<QComboBox*>(selector);
    QVERIFY(combo != nullptr);
    const QString before = combo->currentText();
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_F4);  // the keyboard's way to open the list
    QVERIFY(combo->view()->isVisible());
    QWidget* list = combo->view();
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();

    QVERIFY(!combo->view()->isVisible());
    QVERIFY(seam_->quits.empty());
    QVERIFY(!window_->program_ended());
    QVERIFY(window_->isVisible());
    QCOMPARE(combo->currentText(), before);
    // The list is closed; Esc now is the window's again and ends the program.
    QApplication::setActiveWindow(window_.get());
    QTest::keyClick(combo, Qt::Key_Escape);
    QCOMPARE(seam_->quits, std::vector<int>{0});
}

void DesktopTest::clickIntoATextBoxSelectsItsText_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Clicks on the text and beyond its end; what is typed then replaces the text.
    QTest::newRow("search, on the text") << "txtSearch" << QPoint(30, 8) << "UTF"
                                         << "UTF";
    QTest::newRow("search, past the end") << "txtSearch" << QPoint(240, 40) << "UTF"
                                          << "UTF";
    QTest::newRow("replacement") << "txtReplace" << QPoint(20, 8) << "charset=utf-8"
                                 << "charset=utf-8";
    QTest::newRow("mask") << "cmbMaska" << QPoint(20, 10) << "*.txt"
                          << "*.txt";
}

// A real click: the button goes down, the events of that run, then it comes up. A selection
// made before the press arms a text drag, and the release of an armed drag drops the selection.
void DesktopTest::clickIntoATextBoxSelectsItsText() {
    QFETCH(QString, box);
    QFETCH(QPoint, at);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    const FrmMain::Controls& ui = window_->ui();
    ui.dirList->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* target = nullptr;
    QString whole;
    if (box == QStringLiteral("cmbMaska")) {
        target = ui.cmbMaska->lineEdit();
        whole = ui.cmbMaska->currentText();
    } else {
        auto* edit = window_->findChild<QPlainTextEdit*>(box);
        target = edit->viewport();
        whole = edit->toPlainText();
    }
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();

    if (auto* edit = window_->findChild<QPlainTextEdit*>(box)) {
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->textCursor().selectedText(), whole);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->toPlainText(), kept);
    } else {
        QCOMPARE(ui.cmbMaska->lineEdit()->selectedText(), whole);
        QTest::keyClicks(ui.cmbMaska->lineEdit(), typed);
        QCOMPARE(ui.cmbMaska->currentText(), kept);
    }
}

void DesktopTest::longPreviewsShowTheirStart_data() {
    QTest::addColumn<bool>("old_side");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("fits");
    QTest::newRow("old UTF-8") << true << "Unicode UTF-8" << false;
    QTest::newRow("new symbolic") << false << "Symbolic HTML tags" << false;
    QTest::newRow("old Windows") << true << "Windows CP-1250" << true;
    QTest::newRow("new CCDSZ") << false << "CCDSZ" << true;
}

void DesktopTest::longPreviewsShowTheirStart() {
    QFETCH(bool, old_side);
    QFETCH(QString, table);
    QFETCH(bool, fits);
    const FrmMain::Controls& ui = window_->ui();
    PickItem(old_side ? ui.cmbOldCP : ui.cmbNewCP, table);
    QLabel* preview = ui.lblPreview[old_side ? 0 : 1];
    QCOMPARE(preview->fontMetrics().horizontalAdvance(preview->text()) <= preview->width(), fits);
    QCOMPARE(preview->alignment() & Qt::AlignHorizontal_Mask,
             fits ? Qt::AlignHCenter : Qt::AlignLeft);
    QCOMPARE(preview->toolTip(), preview->text());
}

namespace {

// Drags the local paths over the widget and drops them there, as a file manager does.
bool Drop(QWidget* target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    QMimeData mime;
    mime.setUrls(urls);
    mime.setText(paths.join('\n'));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString Path(const TempTree& dir, const char* relative) {
    return QString::fromStdString(dir.path() + "/" + relative);
}

}  // namespace

void DesktopTest::droppedFoldersAndFilesOpen_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("dropped");  // relative to the test's folder
    QTest::addColumn<QString>("folder");       // opened, relative
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("a folder") << "frmMain" << QStringList{"site"} << "site" << QStringList{};
    QTest::newRow("a folder on the file list")
        << "filList" << QStringList{"site/arhiva"} << "site/arhiva" << QStringList{};
    QTest::newRow("two files") << "frmMain" << QStringList{"site/b.htm", "site/c.htm"} << "site"
                               << QStringList{"b.htm", "c.htm"};
    // On a text box the names are not typed into the box.
    QTest::newRow("a file on the search box")
        << "txtSearch" << QStringList{"site/c.htm"} << "site" << QStringList{"c.htm"};
    QTest::newRow("files of two folders")
        << "frmMain" << QStringList{"site/b.htm", "site/arhiva/d.htm"} << "site"
        << QStringList{"b.htm"};
    QTest::newRow("a file the mask hides")
        << "frmMain" << QStringList{"site/notes.txt", "site/b.htm"} << "site"
        << QStringList{"b.htm"};
}

void DesktopTest::droppedFoldersAndFilesOpen() {
    QFETCH(QString, target);
    QFETCH(QStringList, dropped);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    for (const char* file :
         {"site/a.htm", "site/b.htm", "site/c.htm", "site/notes.txt", "site/arhiva/d.htm"})
        dir_->Write(file, "x");
    QStringList paths;
    for (const QString& relative : dropped)
        paths << Path(*dir_, relative.toUtf8().constData());
    QWidget* widget =
        target == QStringLiteral("frmMain") ? window_.get() : window_->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        widget = edit->viewport();
    const QString search = window_->ui().txtSearch->toPlainText();

    QVERIFY(Drop(widget, paths));
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(QString::fromStdString(ui.dirList->path()), Path(*dir_, folder.toUtf8().constData()));
    QCOMPARE(QString::fromStdString(ui.filList->folder()), ui.dirList->path().c_str());
    QStringList names;
    for (const std::string& name : ui.filList->SelectedNames())
        names << QString::fromStdString(name);
    QCOMPARE(names, selected);
    QCOMPARE(ui.txtSearch->toPlainText(), search);
    QVERIFY(seam_->boxes.empty());
}

void DesktopTest::dropDuringARunIsRefused() {
    dir_->Write("site/b.htm", "x");
    bool accepted = true;
    std::string open_during_run;
    // A box in the run: a.htm has gone between the listing and its turn.
    window_->ui().filList->item(0)->setSelected(true);
    std::filesystem::remove(dir_->path() + "/a.htm");
    seam_->on_box = [&] {
        accepted = Drop(window_.get(), {Path(*dir_, "site")});
        open_during_run = window_->ui().dirList->path();
    };
    window_->ChangeClicked();
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QVERIFY(!accepted);
    QCOMPARE(open_during_run, dir_->path());
}

void DesktopTest::folderPickerOpensTheFolderChosen() {
    dir_->Write("site/b.htm", "x");
    const FrmMain::Controls& ui = window_->ui();
    QVERIFY(ui.cmdFolder->geometry().left() > ui.drvList->geometry().right());
    QCOMPARE(ui.cmdFolder->geometry().top(), ui.drvList->geometry().top());
    seam_->picked_folder = dir_->path() + "/site";
    QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
    QCOMPARE(seam_->picker_starts, std::vector<std::string>{dir_->path()});
    QCOMPARE(ui.dirList->path(), dir_->path() + "/site");
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"b.htm"});

    // Cancelled, nothing changes; a folder that cannot be opened is reported.
    seam_->picked_folder.reset();
    QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
    QCOMPARE(ui.dirList->path(), dir_->path() + "/site");
    seam_->picked_folder = dir_->path() + "/gone";
    QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
    QCOMPARE(ui.dirList->path(), dir_->path() + "/site");
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QCOMPARE(seam_->boxes[0].icon, MessageIcon::kError);
}

void DesktopTest::folderButtonIsOffDuringARun() {
    dir_->Write("site/b.htm", "x");
    const FrmMain::Controls& ui = window_->ui();
    seam_->picked_folder = dir_->path() + "/site";
    bool enabled_during_run = true;
    QMetaObject::invokeMethod(
        window_.get(),
        [&] {
            enabled_during_run = ui.cmdFolder->isEnabled();
            QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    window_->ChangeClicked();
    QVERIFY(!enabled_during_run);
    QVERIFY(seam_->picker_starts.empty());
    QCOMPARE(ui.dirList->path(), dir_->path());
    QVERIFY(ui.cmdFolder->isEnabled());
    QTest::mouseClick(ui.cmdFolder, Qt::LeftButton);
    QCOMPARE(ui.dirList->path(), dir_->path() + "/site");
}

void DesktopTest::maskListOffersBothPageEndings() {
    dir_->Write("b.html", "x");
    dir_->Write("c.txt", "x");
    const FrmMain::Controls& ui = window_->ui();
    QCOMPARE(ui.cmbMaska->currentText(), QString("*.htm"));  // the default stays
    const int index = ui.cmbMaska->findText("*.htm;*.html");
    QVERIFY(index >= 0);
    PickItem(ui.cmbMaska, "*.htm;*.html");
    QCOMPARE(ui.filList->Names(), (std::vector<std::string>{"a.htm", "b.html"}));
}

void DesktopTest::everyControlHasANameAndCaptionlessOnesATooltip() {
    const QList<QWidget*> controls = window_->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* control : controls) {
        // The window's own controls, not the parts Qt builds inside them.
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(face != nullptr, qPrintable(control->objectName()));
        // A label that shows a value is read as it shows, nothing while it is empty; its
        // description says what it is.
        const auto* label = qobject_cast<const QLabel*>(control);
        if (label != nullptr && label->text().isEmpty())
            QVERIFY2(!face->text(QAccessible::Description).isEmpty(),
                     qPrintable(control->objectName()));
        else
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(control->objectName()));
        ++checked;
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const bool captionless =
            (button != nullptr && button->text().isEmpty()) || control == window_->ui().imgOrva;
        if (captionless)
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
    QVERIFY(checked >= 35);
    for (QWidget* control : window_->log_window().findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(face != nullptr && !face->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(control->objectName()));
    }
}

void DesktopTest::namesFollowTheCaptionsAndValuesAreRead_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("idle") << "idle";
    QTest::newRow("tag mode") << "tag";
    QTest::newRow("running") << "running";
    QTest::newRow("after a run") << "after";
}

// Buttons and boxes are named by their captions as they read now; counters, the place in the
// folder, the current file and the previews are read as they show, their role in their
// descriptions; each selector is named by a label of its own (over AT-SPI Qt names a combo box
// by its current text and takes its name from a label whose buddy it is), and reads its table
// as its value.
void DesktopTest::namesFollowTheCaptionsAndValuesAreRead() {
    QFETCH(QString, state);
    dir_->Write("b.htm", "b");
    const FrmMain::Controls& ui = window_->ui();
    if (state == "tag")
        ui.chkTag->setChecked(true);

    bool checked = false;
    const auto check = [&] {
        checked = true;
        for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty())
                continue;
            QCOMPARE(AccessibleText(button, QAccessible::Name), ShownCaption(button->text()));
        }
        const bool running = state == "running";
        QCOMPARE(AccessibleText(ui.cmdExit, QAccessible::Name),
                 QString::fromUtf8(running ? "Stop" : "Izlaz"));
        QCOMPARE(AccessibleText(ui.cmdChange, QAccessible::Name),
                 QString::fromUtf8(state == "tag" ? "Ukloni" : "Promijeni"));
        for (QLabel* value : {ui.lblBrojFiles, ui.lblSize, ui.lblProgress, ui.lblPreview[0],
                              ui.lblPreview[1], static_cast<QLabel*>(ui.lblIme)}) {
            QVERIFY2(!AccessibleText(value, QAccessible::Description).isEmpty(),
                     qPrintable(value->objectName()));
            if (value != ui.lblIme)
                QCOMPARE(AccessibleText(value, QAccessible::Name), value->text());
        }
        // The current file's whole path, however the line shortens it.
        QCOMPARE(AccessibleText(ui.lblIme, QAccessible::Name), ui.lblIme->path());
        if (state == "running" || state == "after")
            QCOMPARE(ui.lblIme->path(),
                     QString::fromStdString(dir_->path() + (running ? "/a.htm" : "/b.htm")));
        QCOMPARE(AccessibleText(ui.Label1, QAccessible::Name), ui.Label1->text());
        if (running)
            QCOMPARE(AccessibleText(ui.lblProgress, QAccessible::Name),
                     QString::fromUtf8("datoteka 1 od 2"));
        const std::pair<QComboBox*, const char*> selectors[] = {{ui.cmbOldCP, "Stari kodni sustav"},
                                                                {ui.cmbNewCP, "Novi kodni sustav"},
                                                                {ui.drvList, "Pogon"},
                                                                {ui.cmbMaska, "Maska datoteka"}};
        for (const auto& [selector, name] : selectors) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(selector);
            QVERIFY(face != nullptr);
            QStringList names{face->text(QAccessible::Name)};
            for (const auto& [label, relation] : face->relations(QAccessible::Label))
                names << label->text(QAccessible::Name);
            QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(names.join(", ")));
            QCOMPARE(face->text(QAccessible::Value), selector->currentText());
        }
    };
    if (state == "running") {
        seam_->answers.push_back(Answer::kNo);
        // At the file's turn, with its place shown: a.htm is read-only, so the question waits.
        std::filesystem::permissions(dir_->path() + "/a.htm", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        seam_->on_box = check;
        window_->ChangeClicked();
        QCOMPARE(seam_->boxes.size(), std::size_t{1});
    } else {
        if (state == "after")
            window_->ChangeClicked();
        check();
    }
    QVERIFY(checked);
    if (state == "after")
        QCOMPARE(ui.lblBrojFiles->text(), QString("2"));
}

void DesktopTest::aboutBoxFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("on_logo");
    QTest::newRow("F1") << int(Qt::Key_F1) << false;
    QTest::newRow("Space on the logo") << int(Qt::Key_Space) << true;
    QTest::newRow("Enter on the logo") << int(Qt::Key_Return) << true;
}

void DesktopTest::aboutBoxFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(bool, on_logo);
    const FrmMain::Controls& ui = window_->ui();
    QWidget* target = ui.dirList;
    if (on_logo) {
        // The logo is in the Tab chain, after the backups box and the table check box.
        ui.chkTableCheck->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui.chkTableCheck, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui.imgOrva));
        target = ui.imgOrva;
    } else {
        ui.dirList->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(target, static_cast<Qt::Key>(key));
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QCOMPARE(seam_->boxes[0].title, std::string("About Orva. Velmora"));
    QCOMPARE(seam_->boxes[0].icon, MessageIcon::kInformation);
}

void DesktopTest::runShowsItsPlaceInTheFolder() {
    dir_->Write("b.htm", "b");
    dir_->Write("c.htm", "c");
    // b.htm read-only: the run asks about it, at its turn, the second of three.
    std::filesystem::permissions(dir_->path() + "/b.htm", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    seam_->answers.push_back(Answer::kNo);
    QString shown;
    seam_->on_box = [&] { shown = window_->ui().lblProgress->text(); };
    QVERIFY(window_->ui().lblProgress->text().isEmpty());
    window_->ChangeClicked();
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QVERIFY(seam_->boxes[0].question);
    QCOMPARE(shown, QString::fromUtf8("datoteka 2 od 3"));
    QVERIFY(window_->ui().lblProgress->text().isEmpty());  // gone with the run
}

void DesktopTest::placeInTheFolderShowsEveryDigit_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("lines");
    QTest::newRow("2 of 3") << 2 << 3 << 1;
    QTest::newRow("29312 of 100000") << 29312 << 100000 << 2;
    QTest::newRow("999999 of 1000000") << 999999 << 1000000 << 2;
}

// However large the folder, the whole text is in the label: no line wider than it, no more lines
// than it holds.
void DesktopTest::placeInTheFolderShowsEveryDigit() {
    QFETCH(int, number);
    QFETCH(int, total);
    QFETCH(int, lines);
    QLabel* label = window_->ui().lblProgress;
    window_->host().ShowFolderProgress(static_cast<std::size_t>(number),
                                       static_cast<std::size_t>(total));
    QString shown = label->text();
    const QStringList rows = shown.split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), lines);
    const QFontMetrics metrics = label->fontMetrics();
    for (const QString& row : rows)
        QVERIFY2(metrics.horizontalAdvance(row) <= label->contentsRect().width(), qPrintable(row));
    QVERIFY(metrics.lineSpacing() * rows.size() <= label->contentsRect().height());
    QCOMPARE(shown.replace(QLatin1Char('\n'), QLatin1Char(' ')),
             QString("datoteka %1 od %2").arg(number).arg(total));
    // It stays clear of the controls around it.
    for (QWidget* other :
         window_->face()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != label && other->isVisible())
            QVERIFY2(!other->geometry().intersects(label->geometry()),
                     qPrintable(other->objectName()));
    }
}

void DesktopTest::currentFileKeepsItsNameInALongPath_data() {
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole_name");  // the name is shown whole
    QTest::newRow("short path") << "/srv/web"
                                << "a.htm" << true;
    QTest::newRow("long folders") << "/srv/" + QString("arhiva-stranica/").repeated(12) + "x"
                                  << "početna-stranica.htm" << true;
    QTest::newRow("long name") << "/srv/web"
                               << QString("vrlo-dugo-ime-stranice-").repeated(8) + "kraj.htm"
                               << false;
}

// The line shows as much of the path as fits, the file's name whole where it fits alone, and its
// start and its end (the extension) where it does not; the whole path is in the tooltip and is
// what a screen reader reads.
void DesktopTest::currentFileKeepsItsNameInALongPath() {
    QFETCH(QString, folders);
    QFETCH(QString, name);
    QFETCH(bool, whole_name);
    const QString path = folders + "/" + name;
    PathLabel* label = window_->ui().lblIme;
    window_->host().ShowCurrentFile(path.toStdString());
    const QString shown = label->text();
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
             qPrintable(shown));
    const bool fits = label->fontMetrics().horizontalAdvance(path) <= label->contentsRect().width();
    QCOMPARE(shown == path, fits);
    if (whole_name) {
        QVERIFY2(shown.endsWith("/" + name), qPrintable(shown));
        QVERIFY2(shown.startsWith(folders.left(5)), qPrintable(shown));
    } else {
        QVERIFY2(shown.startsWith(name.left(8)) && shown.endsWith("kraj.htm"), qPrintable(shown));
    }
    QCOMPARE(label->toolTip(), path);
    QCOMPARE(label->path(), path);
    QCOMPARE(AccessibleText(label, QAccessible::Name), path);
}

void DesktopTest::timeFormatsLoseTheirZoneFields_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("kept");
    QTest::newRow("bracketed zone") << "HH:mm:ss (t)"
                                    << "HH:mm:ss";
    QTest::newRow("square brackets") << "HH:mm:ss [t]"
                                     << "HH:mm:ss";
    QTest::newRow("zone after a blank") << "h:mm:ss AP t"
                                        << "h:mm:ss AP";
    QTest::newRow("zone first") << "t HH:mm:ss"
                                << "HH:mm:ss";
    QTest::newRow("no zone") << "HH:mm:ss"
                             << "HH:mm:ss";
    QTest::newRow("quoted t stays") << "HH 'h' mm 'min' ss 's' (t)"
                                    << "HH 'h' mm 'min' ss 's'";
    QTest::newRow("quoted brackets stay") << "HH:mm:ss '()' t"
                                          << "HH:mm:ss '()'";
    QTest::newRow("bracket with text stays") << "HH:mm:ss (ss t)"
                                             << "HH:mm:ss (ss )";
}

void DesktopTest::timeFormatsLoseTheirZoneFields() {
    QFETCH(QString, format);
    QFETCH(QString, kept);
    QCOMPARE(WithoutTimeZone(format), kept);
}

void DesktopTest::startupTimeHasNoEmptyBrackets_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::newRow("hr_HR") << "hr_HR"
                           << "19:38:16";
    QTest::newRow("de_DE") << "de_DE"
                           << "19:38:16";
    QTest::newRow("en_US") << "en_US"
                           << "7:38:16";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "19:38:16";
    QTest::newRow("C") << "C"
                       << "19:38:16";
}

void DesktopTest::startupTimeHasNoEmptyBrackets() {
    QFETCH(QString, locale);
    QFETCH(QString, time);
    const QDateTime at(QDate(2026, 12, 25), QTime(19, 38, 16));
    const QString text = QString::fromStdString(GeneralDateTime(at, QLocale(locale)));
    QVERIFY2(text.contains(time), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("25")), qPrintable(text));
    for (const char* empty : {"()", "( )", "[]"})
        QVERIFY2(!text.contains(QLatin1String(empty)), qPrintable(text));
    QCOMPARE(text, text.trimmed());
    if (locale == QStringLiteral("hr_HR"))
        QVERIFY2(text.endsWith(QStringLiteral(" 19:38:16")), qPrintable(text));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
