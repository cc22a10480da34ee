// Drives, directories, the file list and the mask: what the lists show and how they follow
// each other.
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolTip>
#include <filesystem>

#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/qt_run_host.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// Gives the row texts from top to bottom, so one comparison checks the count, the order and the
// wording.
QStringList Shown(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The point is in the coordinates of the list's viewport, so the mouse events below go to
// list->viewport() and not to the list. The row must exist.
QPoint RowCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

// Compares the whole text with regard to case and returns the first match from the top, or -1. In
// the directory list the ancestors stand above the subfolders, so an ancestor of the same name
// would be found first.
int RowOf(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return i;
    }
    return -1;
}

}  // namespace

// Each test, and each data row of a test, gets its own scratch folder, message recorder and window
// from init(). The tests act on the real controls, then compare the lists, the host's answers and
// the recorded boxes.
class NavigationTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void directoryListShowsAncestorsOpenFolderAndSubfolders();
    void singleClickOpensAndFileListFollows();
    void enterAndFocusLossOpenTheHighlightedEntry();
    void folderThatVanishedIsReportedAndTheListStays();
    void maskRule();
    void doubleClickNarrowsToTheFile();
    void aFilesTooltipNamesItsTable();
    void hostListingsReadTheDiskAgain_data();
    void hostListingsReadTheDiskAgain();
    void drivesFromMounts();
    void driveThatCannotBeOpenedGoesBackSilently();
    void driveThatOpensMovesTheLists();

  private:
    // The window is built on *seam_ and shows the folder of dir_, so the members are declared in
    // the order they are needed; destruction runs the other way round.
    std::unique_ptr<TempTree> dir_;
    std::unique_ptr<RecordingSeam> seam_;
    std::unique_ptr<FrmMain> window_;
};

// The tree holds a match and a non-match for the opening mask in both the start folder and beta,
// an empty Alpha whose capital tests the sorting, and a hidden folder that must not be listed.
void NavigationTest::init() {
    dir_ = std::make_unique<TempTree>();
    // This has to come before the window opens, since the lists start in the current folder.
    QVERIFY(dir_->EnterAsCurrentFolder());
    dir_->Write("top.htm", "t");
    dir_->Write("readme.txt", "r");
    dir_->Write("beta/inner.htm", "i");
    dir_->Write("beta/inner.txt", "i");
    dir_->MakeFolder("Alpha");
    dir_->MakeFolder(".hidden");
    seam_ = std::make_unique<RecordingSeam>();
    window_ = OpenMainWindow(*seam_);
    // Boxes shown while the window opened are dropped, so that a test counts only those it causes.
    seam_->boxes.clear();
    window_->show();
    // Clicks are aimed at row rectangles, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// The window goes first, while the recorder it was given and the folder it shows still exist.
void NavigationTest::cleanup() {
    window_.reset();
    seam_.reset();
    dir_.reset();
}

// With the scratch folder at /tmp/x the rows are "/", "tmp", "x", "Alpha", "beta", and the current
// row is 3 - 1 = 2, which is "x".
void NavigationTest::directoryListShowsAncestorsOpenFolderAndSubfolders() {
    DirList* list = window_->ui().dirList;
    const std::vector<std::string> chain = PathChain(dir_->path());
    QVERIFY(chain.size() >= 2);
    QCOMPARE(chain.front(), std::string("/"));
    QCOMPARE(chain.back(), dir_->path());
    QStringList expected;
    // The last section of "/" after splitting at the slash is empty, so the root needs its own
    // case.
    for (const std::string& ancestor : chain)
        expected << (ancestor == "/" ? QString("/")
                                     : QString::fromStdString(ancestor).section('/', -1));
    expected << "Alpha"
             << "beta";  // no hidden folder; name order without regard to case
    QCOMPARE(Shown(list), expected);
    QCOMPARE(list->currentRow(), static_cast<int>(chain.size()) - 1);  // the open folder
    // The rows show bare names, but subfolders() gives full paths and leaves the ancestors out.
    // The host must hand a run the same list.
    QCOMPARE(list->subfolders(),
             (std::vector<std::string>{dir_->path() + "/Alpha", dir_->path() + "/beta"}));
    QCOMPARE(window_->host().ListSubfolders(), list->subfolders());
}

void NavigationTest::singleClickOpensAndFileListFollows() {
    DirList* list = window_->ui().dirList;
    const int beta = RowOf(list, "beta");
    QVERIFY(beta >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, beta));
    QCOMPARE(list->path(), dir_->path() + "/beta");
    QCOMPARE(window_->ui().filList->folder(), dir_->path() + "/beta");
    // inner.txt is in beta too; its absence shows that the mask in force at the start also holds
    // for a newly opened folder.
    QCOMPARE(window_->ui().filList->Names(), std::vector<std::string>{"inner.htm"});

    // The parent is an ancestor entry now; a click goes back.
    const int parent = RowOf(list, QString::fromStdString(dir_->path()).section('/', -1));
    // The row was looked up again after beta opened, because opening a folder changes the rows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, parent));
    QCOMPARE(list->path(), dir_->path());
    QCOMPARE(window_->ui().filList->Names(), std::vector<std::string>{"top.htm"});
    QVERIFY(seam_->boxes.empty());
}

// Highlighting and opening are separate steps here: setCurrentRow() only moves the highlight, and
// a key or the loss of focus then opens what is highlighted.
void NavigationTest::enterAndFocusLossOpenTheHighlightedEntry() {
    DirList* list = window_->ui().dirList;
    list->setFocus();
    list->setCurrentRow(RowOf(list, "Alpha"));
    QCOMPARE(list->path(), dir_->path());  // highlighting alone opens nothing
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->path(), dir_->path() + "/Alpha");

    // Back to the start folder by Enter, then into beta by losing the focus.
    list->setCurrentRow(RowOf(list, QString::fromStdString(dir_->path()).section('/', -1)));
    // Key_Enter is the keypad's key and differs from the Key_Return used above; both have to open
    // the entry.
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(list->path(), dir_->path());
    list->setCurrentRow(RowOf(list, "beta"));
    // The event is sent straight to the list, so the result doesn't depend on how the desktop
    // hands out the focus.
    QFocusEvent focus_out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(list, &focus_out);
    QCOMPARE(list->path(), dir_->path() + "/beta");
}

void NavigationTest::folderThatVanishedIsReportedAndTheListStays() {
    DirList* list = window_->ui().dirList;
    // The folder goes behind the list's back: the row "Alpha" is still there to be highlighted,
    // and only opening it finds out.
    std::filesystem::remove_all(dir_->path() + "/Alpha");
    list->setCurrentRow(RowOf(list, "Alpha"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->path(), dir_->path());
    QCOMPARE(seam_->boxes.size(), std::size_t{1});
    QCOMPARE(seam_->boxes[0].icon, MessageIcon::kError);
    QCOMPARE(list->HighlightedPath(), dir_->path());  // nothing left to open on focus loss
    QVERIFY(!window_->program_ended());
}

// The mask changes in three ways, by setting the text, by picking an item and by typing, and the
// file list has to follow each without a further step.
void NavigationTest::maskRule() {
    const FrmMain::Controls& ui = window_->ui();
    ui.cmbMaska->setEditText("*.txt");
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"readme.txt"});
    PickItem(ui.cmbMaska, "*.*");
    QCOMPARE(ui.filList->Names(), (std::vector<std::string>{"readme.txt", "top.htm"}));
    // Typed, key by key.
    ui.cmbMaska->lineEdit()->clear();
    // The list may change after "t" already; only the state after the second key is compared.
    QTest::keyClicks(ui.cmbMaska->lineEdit(), "t*");
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"top.htm"});
    // A run takes its mask from the same box, so the typed text must reach the run options as it
    // stands.
    QCOMPARE(window_->host().ReadRunOptions().mask, std::string("t*"));
}

void NavigationTest::doubleClickNarrowsToTheFile() {
    const FrmMain::Controls& ui = window_->ui();
    // The file is written after the list was filled. The new mask makes the list read the folder
    // again, hence 3 rows: readme.txt, second.htm and top.htm.
    dir_->Write("second.htm", "s");
    ui.cmbMaska->setEditText("*.*");
    QCOMPARE(ui.filList->count(), 3);
    const int top = RowOf(ui.filList, "top.htm");
    // A double click: the first click's press, then the double-click event.
    QTest::mouseClick(ui.filList->viewport(), Qt::LeftButton, {}, RowCentre(ui.filList, top));
    QTest::mouseDClick(ui.filList->viewport(), Qt::LeftButton, {}, RowCentre(ui.filList, top));
    // The file's name becomes the mask itself, which is why the list shrinks to one row and why
    // picking a pattern widens it again.
    QCOMPARE(ui.cmbMaska->currentText(), QString("top.htm"));
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"top.htm"});
    PickItem(ui.cmbMaska, "*.htm");
    QCOMPARE(ui.filList->Names(), (std::vector<std::string>{"second.htm", "top.htm"}));
}

// A file's tooltip names the table its letters are in, as the file is when it is asked for.
void NavigationTest::aFilesTooltipNamesItsTable() {
    const FrmMain::Controls& ui = window_->ui();
    // Šećer, čaša, žuti đak in DOS 852, and the same in Windows-1250.
    dir_->Write("dos.htm",
                "<p>\xE6\x86"
                "er i \x9F"
                "a\xE7"
                "a \xA7"
                "uti \xD0"
                "ak</p>");
    // Needed only to give dos.htm a row. The second write below has no refresh, because the
    // tooltip reads the file's bytes when asked.
    ui.filList->Refresh();
    const int dos = RowOf(ui.filList, "dos.htm");
    const int top = RowOf(ui.filList, "top.htm");
    QVERIFY(dos >= 0 && top >= 0);
    // The six letters counted are those outside ASCII: Š and ć, č and š, ž, đ. top.htm holds just
    // a "t" and so has none.
    QCOMPARE(ui.filList->ToolTipOf(dos), QString::fromUtf8("MS DOS CP-852 (100 %, 6 slova)"));
    QCOMPARE(ui.filList->ToolTipOf(top), QString::fromUtf8("bez slova"));
    // The literals are split because a hex escape takes in every hex digit that follows: "\x8Ae"
    // would be read as one escape, not as a byte and an "e".
    dir_->Write("dos.htm",
                "<p>\x8A"
                "e\xE6"
                "er i \xE8"
                "a\x9A"
                "a \x9E"
                "uti \xF0"
                "ak</p>");
    QCOMPARE(ui.filList->ToolTipOf(dos), QString::fromUtf8("Windows CP-1250 (100 %, 6 slova)"));
    // The list shows it where the pointer rests.
    const QPoint at = RowCentre(ui.filList, dos);
    QHelpEvent help(QEvent::ToolTip, at, ui.filList->viewport()->mapToGlobal(at));
    QApplication::sendEvent(ui.filList->viewport(), &help);
    QCOMPARE(QToolTip::text(), QString::fromUtf8("Windows CP-1250 (100 %, 6 slova)"));
    // A file removed since it was listed says so.
    std::filesystem::remove(dir_->Path("dos.htm"));
    // The row is still in the list, so the tooltip must say something, but not repeat the old
    // answer. The exact wording is left open.
    QVERIFY(!ui.filList->ToolTipOf(dos).isEmpty());
    QVERIFY(ui.filList->ToolTipOf(dos) != QString::fromUtf8("Windows CP-1250 (100 %, 6 slova)"));
}

// Both kinds of listing are tried idle and during a run, where a pause comes between the change on
// the disk and the next listing.
void NavigationTest::hostListingsReadTheDiskAgain_data() {
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("running");
    QTest::newRow("subfolders, idle") << false << false;
    QTest::newRow("files, idle") << true << false;
    QTest::newRow("subfolders, after a pause of a run") << false << true;
    QTest::newRow("files, after a pause of a run") << true << true;
}

void NavigationTest::hostListingsReadTheDiskAgain() {
    QFETCH(bool, files);
    QFETCH(bool, running);
    QtRunHost& host = window_->host();
    const std::string beta = dir_->path() + "/beta";
    const auto listed = [&] { return files ? host.ListFiles() : host.ListSubfolders(); };
    const auto add = [&](const std::string& name) {
        if (files)
            dir_->Write("beta/" + name + ".htm", "n");
        else
            dir_->MakeFolder("beta/" + name);
        if (running)
            host.PumpEvents();  // what the disk held before a pause is not what it holds after
    };
    // The two listings differ in form: for "new", files give the bare "new.htm", subfolders the
    // full path ending in "/beta/new".
    const auto entry = [&](const std::string& name) {
        return files ? name + ".htm" : beta + "/" + name;
    };
    // The state is set before the folder is opened, so that the opening and both listings happen
    // as in a run.
    if (running)
        host.ShowRunState(RunState::kRunning);
    // Right after the folder is opened, and once more after a listing.
    host.OpenFolder(beta);
    add("new");
    std::vector<std::string> names = listed();
    QVERIFY(std::find(names.begin(), names.end(), entry("new")) != names.end());
    // By now a listing has been made, so an answer kept from it would lack "newer" and fail here.
    add("newer");
    names = listed();
    QVERIFY(std::find(names.begin(), names.end(), entry("newer")) != names.end());
    host.ShowRunState(RunState::kIdle);
}

void NavigationTest::drivesFromMounts() {
    // The lines have the form of the system's mount table: device, folder, type, options and two
    // numbers. A blank in a folder's name is written there as \040 and must come back as a blank.
    // tmpfs is left out even under /mnt, /boot/efi although it is on a disk, and /home, mounted
    // twice, appears once.
    const char* mounts =
        "proc /proc proc rw,nosuid 0 0\n"
        "overlay / overlay rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "tmpfs /mnt/ram tmpfs rw 0 0\n"
        "/dev/sdc1 /mnt/data xfs rw 0 0\n"
        "/dev/sdd1 /run/media/ana/Backup ext4 rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n";
    QCOMPARE(DrivesFromMounts(mounts),
             (std::vector<std::string>{"/", "/home", "/media/usb stick", "/mnt/data",
                                       "/run/media/ana/Backup"}));
    // Without a single mount the root is still offered, so the drive list isn't left empty.
    QCOMPARE(DrivesFromMounts(""), std::vector<std::string>{"/"});
}

void NavigationTest::driveThatCannotBeOpenedGoesBackSilently() {
    const FrmMain::Controls& ui = window_->ui();
    const std::string missing = dir_->path() + "/gone";
    ui.drvList->SetDrives({"/", missing});
    ui.drvList->ShowDriveOf(dir_->path());
    QCOMPARE(ui.drvList->CurrentDrive(), std::string("/"));

    // setCurrentIndex() from code doesn't emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it itself.
    ui.drvList->setCurrentIndex(1);
    emit ui.drvList->activated(1);
    // The drive list returns to the drive of the folder still open, so the two lists keep
    // agreeing, and no box appears.
    QCOMPARE(ui.drvList->CurrentDrive(), std::string("/"));
    QCOMPARE(ui.dirList->path(), dir_->path());
    QVERIFY(seam_->boxes.empty());
}

void NavigationTest::driveThatOpensMovesTheLists() {
    const FrmMain::Controls& ui = window_->ui();
    const std::string drive = dir_->path() + "/beta";
    ui.drvList->SetDrives({"/", drive});
    // The start folder lies above the second drive, not in it, so "/" is the drive shown before
    // the change.
    ui.drvList->ShowDriveOf(dir_->path());

    ui.drvList->setCurrentIndex(1);
    emit ui.drvList->activated(1);
    QCOMPARE(ui.dirList->path(), drive);
    QCOMPARE(ui.filList->Names(), std::vector<std::string>{"inner.htm"});
    QCOMPARE(ui.drvList->CurrentDrive(), drive);

    // Back on "/": the folder last open there.
    ui.drvList->setCurrentIndex(0);
    emit ui.drvList->activated(0);
    // Choosing "/" again leads to the scratch folder, not to the root itself: the folder is
    // remembered for the drive that was left.
    QCOMPARE(ui.dirList->path(), dir_->path());
    QCOMPARE(ui.drvList->CurrentDrive(), std::string("/"));
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
