// The window after its start-up sequence: selectors, defaults, previews, boxes, the start-up
// log line, the table file's messages, and the About box.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "run/run_controller.h"
#include "support/published_tables.h"
#include "tables/codepage.h"
#include "tables/table_file.h"
#include "ui/dir_list.h"
#include "ui/file_list.h"
#include "ui/logo.h"
#include "ui/path_label.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// The items in the order they are shown, so comparing the result with a list checks order and
// count as well as the names. An empty selector gives an empty list.
QStringList Items(const QComboBox* selector) {
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    return items;
}

// Reads each name as UTF-8, which is what fromStdString expects, so the names compare equal to the
// selectors' Unicode text.
QStringList Names(const std::vector<std::string>& names) {
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    return items;
}

// The built-in names, the fixed front part of each selector. Tests with a table file append the
// custom names to these lists, so an item inserted anywhere else fails the comparison.
const QStringList kOldNames = Names(kOldSelectorItems);
const QStringList kNewNames = Names(kNewTableNames);

}  // namespace

// Nothing is shared between the tests: each makes its own folder, seam and window as locals. The
// folder has to be entered before OpenMainWindow, because the window looks for vlm.cfg and starts
// its lists there. The window is declared last and so destroyed first, while the seam and the
// folder still exist. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutTableFile();
    void withTableFile();
    void praviUtf8InBothSelectors();
    void usersTableFileWhenTheFolderHasNone_data();
    void usersTableFileWhenTheFolderHasNone();
    void otherStartupErrorsEndTheProgram_data();
    void otherStartupErrorsEndTheProgram();
    void windowFrame();
    void aboutBox();
};

void StartupTest::withoutTableFile() {
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    dir.Write("a.htm", "<html></html>");
    dir.Write("b.htm", "x");
    // Three entries that the file list must leave out, each for another reason: notes.txt fails
    // the mask *.htm, .hidden.htm fits it but is hidden, and sub.htm fits it but is a folder.
    dir.Write("notes.txt", "x");
    dir.Write(".hidden.htm", "x");
    dir.MakeFolder("sub.htm");
    RecordingSeam seam;
    // Starts as false, so the check below passes only if OpenMainWindow reports success.
    bool loaded = false;
    auto window = OpenMainWindow(seam, &loaded);
    const FrmMain::Controls& ui = window->ui();
    QVERIFY(loaded);

    // The missing table file: one message, no icon, the application title.
    QCOMPARE(seam.boxes.size(), std::size_t{1});
    // The count is compared first because a failed QCOMPARE leaves the test at once; with no box
    // recorded, boxes[0] is never reached.
    QCOMPARE(seam.boxes[0].text, std::string(kMissingTableFileMessage));
    QCOMPARE(seam.boxes[0].icon, MessageIcon::kNone);
    QCOMPARE(seam.boxes[0].title, std::string("Orva. Velmora"));
    // A missing table file is reported but does not end the program, unlike the errors in
    // otherStartupErrorsEndTheProgram.
    QVERIFY(seam.quits.empty());
    QVERIFY(!window->program_ended());

    // Built-in names only, and no start-up line in the log.
    QCOMPARE(Items(ui.cmbOldCP), kOldNames);
    QCOMPARE(Items(ui.cmbNewCP), kNewNames);
    QVERIFY(LogRows(*window).empty());

    // The default selection with its previews and boxes.
    QCOMPARE(ui.cmbOldCP->currentText(), QString("Windows CP-1250"));
    QCOMPARE(ui.cmbNewCP->currentText(), QString("ISO 8859-2"));
    QCOMPARE(ui.lblPreview[0]->text(), QString::fromUtf8("ČčĆćĐđŠšŽž"));
    // The new table's bytes shown as Windows-1250 characters. ISO 8859-2 has Š, š, Ž and ž at A9,
    // B9, AE and BE, which Windows-1250 shows as ©, ą, ® and ľ; the other six letters have the
    // same bytes in both.
    QCOMPARE(ui.lblPreview[1]->text(), QString::fromUtf8("ČčĆćĐđ©ą®ľ"));
    QCOMPARE(ui.lblPreview[0]->toolTip(), ui.lblPreview[0]->text());
    QCOMPARE(ui.lblPreview[1]->toolTip(), ui.lblPreview[1]->text());
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=windows-1250"));
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=ISO-8859-2"));
    QCOMPARE(window->tables().from_table.size(), std::size_t{11});
    // The letters take indexes 1 to 10 in preview order, hence a size of 11. Š is the seventh
    // letter, and its ISO 8859-2 byte is A9.
    QCOMPARE(window->tables().to_table[7], std::string("\xA9"));

    // The other controls in their design states.
    QCOMPARE(ui.cmbMaska->currentText(), QString("*.htm"));
    QCOMPARE(Items(ui.cmbMaska), QStringList({"*.htm", "*.htm;*.html", "*.txt", "*.*"}));
    QVERIFY(ui.chkCPhide->isChecked());
    QVERIFY(ui.chkSRhide->isChecked());
    for (QCheckBox* box : {ui.chkCase, ui.chkSubfolder, ui.chkTag}) {
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(box->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }
    // isHidden() reads the frame's own state, so the check holds whether or not the window has
    // been shown.
    QVERIFY(ui.frmTag->isHidden());
    QCOMPARE(ui.cmdChange->text(), QString("&Promijeni"));
    QCOMPARE(ui.cmdExit->text(), QString("Izla&z"));
    QCOMPARE(ui.lblBrojFiles->text(), QString("0"));
    QCOMPARE(ui.lblSize->text(), QString("0"));
    QCOMPARE(ui.Label1->text(), QString("Datoteka"));
    // No web address before the first run: the program has none of its own.
    QCOMPARE(ui.lblIme->text(), QString());

    // The lists start at the working directory; ordinary visible files matching the mask.
    QCOMPARE(ui.dirList->path(), dir.path());
    QCOMPARE(ui.filList->folder(), dir.path());
    QCOMPARE(ui.filList->Names(), (std::vector<std::string>{"a.htm", "b.htm"}));
}

void StartupTest::withTableFile() {
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    dir.Write("vlm.cfg", kExampleTableFile);
    RecordingSeam seam;
    bool loaded = false;
    auto window = OpenMainWindow(seam, &loaded);
    const FrmMain::Controls& ui = window->ui();
    QVERIFY(loaded);
    QVERIFY(seam.boxes.empty());

    // The custom names follow the built-in ones and leave the selection alone.
    QCOMPARE(Items(ui.cmbOldCP), kOldNames + QStringList({"Moj set 1", "Moj set 2"}));
    QCOMPARE(Items(ui.cmbNewCP), kNewNames + QStringList({"Moj set 1", "Moj set 2"}));
    QCOMPARE(ui.cmbOldCP->currentText(), QString("Windows CP-1250"));
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=windows-1250"));

    // The start-up line: the name, four blanks, a date and time.
    const std::vector<std::string> rows = LogRows(*window);
    QCOMPARE(rows.size(), std::size_t{1});
    QVERIFY(rows[0].starts_with("Velmora    "));
    // The prefix has 11 characters, so the row needs at least 18: something of date length must
    // follow the blanks.
    QVERIFY(rows[0].size() > std::string("Velmora    ").size() + 6);
    // Only the last two digits of the year are looked for, so the order and separators of the date
    // do not matter: 2031 would give "31".
    QVERIFY(rows[0].find(std::to_string(QDate::currentDate().year() % 100)) != std::string::npos);

    // The custom tables in the selectors: the old side previews with "...", the new without.
    PickItem(ui.cmbOldCP, "Moj set 1");
    QCOMPARE(ui.lblPreview[0]->text(), QString::fromUtf8("ČčŠ..."));
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=windows-1250"));
    PickItem(ui.cmbNewCP, "Moj set 2");
    QCOMPARE(ui.lblPreview[1]->text(), QString("ChchSh"));
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=us-ascii"));
    // Three letters at indexes 1 to 3 plus index 0, against 11 entries for a built-in table: the
    // size follows the custom set.
    QCOMPARE(window->tables().to_table.size(), std::size_t{4});
}

void StartupTest::usersTableFileWhenTheFolderHasNone_data() {
    QTest::addColumn<bool>("in_folder");
    QTest::addColumn<bool>("in_user_folder");
    QTest::addColumn<QStringList>("custom");
    QTest::newRow("the user's") << false << true << QStringList({"Moj set 1", "Moj set 2"});
    // Both places have a file here, with different set names, so the names in the selectors tell
    // which one was read.
    QTest::newRow("the folder's first") << true << true << QStringList({"Mapa 1", "Mapa 2"});
    QTest::newRow("neither: the message") << false << false << QStringList();
}

// $XDG_CONFIG_HOME/velmora/vlm.cfg when the working folder has no vlm.cfg, as vlm reads it;
// the message of the missing table file only when neither has one.
void StartupTest::usersTableFileWhenTheFolderHasNone() {
    QFETCH(bool, in_folder);
    QFETCH(bool, in_user_folder);
    QFETCH(QStringList, custom);
    TempTree config;
    if (in_user_folder)
        config.Write("velmora/vlm.cfg", kExampleTableFile);
    // The variable is pointed at a temporary folder before the window opens, so a table file in
    // the real user's configuration cannot change the result. In the row without a user's file
    // that folder stays empty.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    if (in_folder) {
        std::string folder_file = kExampleTableFile;
        const std::string names = "Moj set 1;Moj set 2";
        // The example must contain this exact text: if find returned npos, replace would throw
        // std::out_of_range.
        folder_file.replace(folder_file.find(names), names.size(), "Mapa 1;Mapa 2");
        dir.Write("vlm.cfg", folder_file);
    }
    RecordingSeam seam;
    bool loaded = false;
    auto window = OpenMainWindow(seam, &loaded);
    // Put back before the checks on the window, since a failing one returns immediately. A
    // variable that was unset comes back empty, which the XDG rules treat the same way.
    qputenv("XDG_CONFIG_HOME", previous);
    QVERIFY(loaded);
    QCOMPARE(Items(window->ui().cmbOldCP), kOldNames + custom);
    QCOMPARE(Items(window->ui().cmbNewCP), kNewNames + custom);
    if (custom.isEmpty()) {
        QCOMPARE(seam.boxes.size(), std::size_t{1});
        QCOMPARE(seam.boxes[0].text, std::string(kMissingTableFileMessage));
    } else {
        QVERIFY(seam.boxes.empty());
        // The start-up line is logged whichever of the two folders the table came from.
        QCOMPARE(LogRows(*window).size(), std::size_t{1});
    }
}

void StartupTest::praviUtf8InBothSelectors() {
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    dir.Write("vlm.cfg", kExampleTableFile);
    RecordingSeam seam;
    auto window = OpenMainWindow(seam);
    const FrmMain::Controls& ui = window->ui();

    // After the built-in names that were always there, before the custom ones.
    QCOMPARE(ui.cmbOldCP->itemText(6), QString("Pravi UTF-8"));
    QCOMPARE(ui.cmbNewCP->itemText(7), QString("Pravi UTF-8"));
    // This item exists only in the old selector. It makes up for the one built-in name fewer
    // before "Pravi UTF-8" (index 6 against 7), so the custom names begin at 8 on both sides.
    QCOMPARE(ui.cmbOldCP->itemText(7), QString("Prepoznaj za svaku datoteku"));
    QCOMPARE(ui.cmbOldCP->itemText(8), QString("Moj set 1"));
    QCOMPARE(ui.cmbNewCP->itemText(8), QString("Moj set 1"));

    // Its previews show the ten letters themselves, and the boxes take its declaration.
    PickItem(ui.cmbOldCP, "Pravi UTF-8");
    QCOMPARE(ui.lblPreview[0]->text(), QString::fromUtf8("ČčĆćĐđŠšŽž"));
    QCOMPARE(ui.lblPreview[0]->toolTip(), ui.lblPreview[0]->text());
    QCOMPARE(ui.txtSearch->toPlainText(), QString("charset=UTF-8"));
    PickItem(ui.cmbNewCP, "Pravi UTF-8");
    QCOMPARE(ui.lblPreview[1]->text(), QString::fromUtf8("ČčĆćĐđŠšŽž"));
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=UTF-8"));
    // C4 8C is Č in UTF-8: the table holds the encoded bytes, not a reference such as &#268;.
    QCOMPARE(window->tables().to_table[1], std::string("\xC4\x8C"));

    // "Unicode UTF-8" keeps its references.
    PickItem(ui.cmbNewCP, "Unicode UTF-8");
    QCOMPARE(ui.lblPreview[1]->text(),
             QString("&#268;&#269;&#262;&#263;&#272;&#273;&#352;&#353;&#381;&#382;"));
    // The comparison is case-sensitive: lower-case utf-8 belongs to this table, upper-case UTF-8
    // to "Pravi UTF-8".
    QCOMPARE(ui.txtReplace->toPlainText(), QString("charset=utf-8"));

    // Each file's own table: no letters to preview and no search text, every declaration
    // moves; the whole page is offered where the new table is a code page.
    PickItem(ui.cmbOldCP, "Prepoznaj za svaku datoteku");
    QCOMPARE(ui.lblPreview[0]->text(), QString("iz svoje tablice"));
    QCOMPARE(ui.txtSearch->toPlainText(), QString());
    // The new selector still stands at "Unicode UTF-8" from the step above, and that is what keeps
    // the box disabled. Changing only the new table to a code page enables it, so the order of
    // these picks matters.
    QVERIFY(!ui.chkWholePage->isEnabled());
    PickItem(ui.cmbNewCP, "ISO 8859-2");
    QVERIFY(ui.chkWholePage->isEnabled());
}

void StartupTest::otherStartupErrorsEndTheProgram_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("vlm.cfg is a folder") << true << QByteArray();
    // 256 is one above the largest byte value and -1 in the next row one below the smallest; the
    // two also stand on opposite sides of the semicolon, so both ends and both sides are covered.
    QTest::newRow("chr(256)") << false << QByteArray("(set1);\r\n___Start\r\nchr(256);x\r\n");
    QTest::newRow("chr(-1)") << false << QByteArray("(set1);\r\n___Start\r\nx;chr(-1)\r\n");
}

void StartupTest::otherStartupErrorsEndTheProgram() {
    QFETCH(bool, folder);
    QFETCH(QByteArray, contents);
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    // A folder of that name exists but cannot be read as a file, so it must not be taken for a
    // missing table file.
    if (folder)
        dir.MakeFolder("vlm.cfg");
    else
        dir.Write("vlm.cfg", contents.toStdString());
    RecordingSeam seam;
    // Starts as true, the opposite of the expected result, so the check fails if OpenMainWindow
    // leaves it untouched.
    bool loaded = true;
    auto window = OpenMainWindow(seam, &loaded);
    QVERIFY(!loaded);
    QVERIFY(window->program_ended());
    QCOMPARE(seam.boxes.size(), std::size_t{1});
    QVERIFY(!seam.boxes[0].text.empty());
    // The wording is left open; the text only has to be present and differ from the message for a
    // missing file, which would let the program go on.
    QVERIFY(seam.boxes[0].text != std::string(kMissingTableFileMessage));
    QCOMPARE(seam.boxes[0].icon, MessageIcon::kNone);
    QCOMPARE(seam.boxes[0].title, std::string("Orva. Velmora"));
    QVERIFY(LogRows(*window).empty());
}

void StartupTest::windowFrame() {
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    RecordingSeam seam;
    auto window = OpenMainWindow(seam);
    QCOMPARE(window->windowTitle(), QString("Orva. Velmora"));
    QCOMPARE(window->size(), QSize(520, 455));
    // Equal minimum and maximum sizes are what make the window fixed.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->ui().imgOrva->pixmap().size(), QSize(30, 14));
    // Every control lies inside the client area, which the window shows whole.
    QCOMPARE(window->face()->size(), QSize(520, 455));
    // Direct children only, because geometry() is relative to the parent: a deeper widget's
    // rectangle could not be compared with the face's.
    for (QWidget* child :
         window->face()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own has its geometry in screen coordinates, so it is
        // passed over.
        if (child->isWindow())
            continue;
        QVERIFY2(window->face()->rect().contains(child->geometry()),
                 qPrintable(child->objectName()));
    }
}

void StartupTest::aboutBox() {
    TempTree dir;
    QVERIFY(dir.EnterAsCurrentFolder());
    RecordingSeam seam;
    auto window = OpenMainWindow(seam);
    // Opening in a folder without vlm.cfg may already have recorded the message about it. Cleared
    // here, the list holds only what the click brings up.
    seam.boxes.clear();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->ui().imgOrva, Qt::LeftButton);

    QCOMPARE(seam.boxes.size(), std::size_t{1});
    const RecordedBox& box = seam.boxes[0];
    QVERIFY(!box.question);
    QCOMPARE(box.icon, MessageIcon::kInformation);
    QCOMPARE(box.title, std::string("About Orva. Velmora"));
    const QStringList lines = QString::fromStdString(box.text).split("\r\n");
    // Checked before any line is indexed; the highest index used below is 13.
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QString("Orva. Velmora 2.8.2"));
    // The failure text counts lines from one, so index 6 is reported as 7.
    for (int empty : {1, 6, 10})
        QVERIFY2(lines[empty].isEmpty(), qPrintable(QString::number(empty + 1)));
    for (int filled : {2, 3, 4, 5, 11, 12, 13})
        QVERIFY2(!lines[filled].isEmpty(), qPrintable(QString::number(filled + 1)));
    QCOMPARE(lines[7], QString("URL: nema"));
    QCOMPARE(lines[8], QString("E-mail: velmora@example.org"));
    QCOMPARE(lines[9], QString(43, '_'));
    // Splitting removed each CR LF pair, so a CR or LF still found in a line would be a lone one.
    for (const QString& line : lines)
        QVERIFY(!line.contains('\n') && !line.contains('\r'));
}

// Creates the QApplication that the widgets need, then runs the slots. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
