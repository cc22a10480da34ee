// The window on a screen too small for it, as at scale 2 on a screen 900 pixels high: it fits
// the screen's available area with its frame, scrolls to every control, Tab brings each one into
// view, and it can be made smaller still; where it fits it is the classic fixed window, face and
// all. Run offscreen with two screens (small_screens.json: 1600 x 900 pixels at scale 2, and
// 1600 x 900 at scale 1), and under Xvfb with a window manager (small_screen_test.sh).
#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/drive_list.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

constexpr int kWaitMs = 60000;  // for the window system to frame, place and size the window

// A screen whose available area holds the window with room to spare, or one too low for it.
QScreen* FindScreen(bool large) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QSize room = screen->availableGeometry().size();
        if (large ? room.width() >= 700 && room.height() >= 600
                  : room.height() < FrmMain::kFaceSize.height())
            return screen;
    }
    return nullptr;
}

QScrollArea* ScrollerOf(FrmMain& window) {
    return window.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
}

// The part of the control that the window shows now, in the viewport's terms.
bool ShownWhole(FrmMain& window, QWidget* control) {
    QWidget* viewport = ScrollerOf(window)->viewport();
    const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
    return viewport->rect().contains(at);
}

bool Framed(const FrmMain& window) {
    return window.frameGeometry() != window.geometry();
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void classicWindowWhereItFits();
    void tooSmallAScreenTakesTheRoomThereIsAndScrolls();
    void movingToAnotherScreenFitsTheWindowAgain();

  private:
    // Opens the window as velmora does, or first placed on the screen, and waits until the
    // window system has framed it.
    bool Open(QScreen* on = nullptr) {
        window_ = OpenMainWindow(seam_);
        if (on != nullptr)
            window_->move(on->availableGeometry().topLeft() + QPoint(10, 10));
        window_->show();
        return QTest::qWaitForWindowExposed(window_.get(), kWaitMs) &&
               QTest::qWaitFor([this] { return Framed(*window_); }, kWaitMs);
    }
    void VerifyClassic(QScreen* screen);
    void VerifyFitted(QScreen* screen);

    std::unique_ptr<TempTree> dir_;
    RecordingSeam seam_;
    std::unique_ptr<FrmMain> window_;
};

void SmallScreenTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
    dir_->Write("a.htm", "a");
}

void SmallScreenTest::cleanup() {
    window_.reset();
    dir_.reset();
}

void SmallScreenTest::VerifyClassic(QScreen* screen) {
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), FrmMain::kFaceSize, kWaitMs);
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry().contains(window_->frameGeometry()),
                             kWaitMs);
    QScrollArea* scroller = ScrollerOf(*window_);
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    QCOMPARE(window_->face()->geometry(), QRect(QPoint(0, 0), FrmMain::kFaceSize));
}

void SmallScreenTest::VerifyFitted(QScreen* screen) {
    const QRect available = screen->availableGeometry();
    QTRY_VERIFY_WITH_TIMEOUT(available.contains(window_->frameGeometry()), kWaitMs);
    QVERIFY(window_->height() < FrmMain::kFaceSize.height());
    // Smaller still, by hand: the window system's resize control works.
    QVERIFY(window_->minimumWidth() <= FrmMain::kSmallestFittedSize.width());
    QVERIFY(window_->minimumHeight() <= FrmMain::kSmallestFittedSize.height());
    QVERIFY(window_->maximumHeight() > window_->minimumHeight());
    QScrollArea* scroller = ScrollerOf(*window_);
    QTRY_VERIFY_WITH_TIMEOUT(scroller->verticalScrollBar()->isVisible(), kWaitMs);
    // As wide as the face and its scroll bar, where the screen is: no scrolling sideways.
    if (available.width() >= FrmMain::kFaceSize.width() + 100)
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
}

void SmallScreenTest::classicWindowWhereItFits() {
    QScreen* screen = FindScreen(true);
    if (screen == nullptr)
        QSKIP("no screen here holds the window: run at scale 1");
    QVERIFY(Open(screen));
    VerifyClassic(screen);
}

void SmallScreenTest::tooSmallAScreenTakesTheRoomThereIsAndScrolls() {
    QScreen* screen = FindScreen(false);
    if (screen == nullptr)
        QSKIP("every screen here holds the window: run at scale 2 on a screen 900 pixels high");
    QVERIFY(Open(screen));
    QCOMPARE(window_->screen(), screen);
    VerifyFitted(screen);
    if (QTest::currentTestFailed())
        return;

    // Tab from the first control to the last: each one it reaches is brought into view.
    const FrmMain::Controls& ui = window_->ui();
    QApplication::setActiveWindow(window_.get());
    ui.drvList->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 40 && !ui.chkTag->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QVERIFY2(ShownWhole(*window_, focused), qPrintable(focused->objectName()));
        reached << focused->objectName();
    }
    QVERIFY2(ui.chkTag->hasFocus(), qPrintable(reached.join(", ")));
    // Every control can be scrolled to, the current file's line at the bottom too.
    for (QWidget* control :
         window_->face()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        ScrollerOf(*window_)->ensureWidgetVisible(control, 0, 0);
        QVERIFY2(ShownWhole(*window_, control), qPrintable(control->objectName()));
    }

    // Made smaller by hand, it scrolls both ways.
    window_->resize(FrmMain::kSmallestFittedSize);
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), FrmMain::kSmallestFittedSize, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ScrollerOf(*window_)->horizontalScrollBar()->isVisible(), kWaitMs);
    QVERIFY(ScrollerOf(*window_)->verticalScrollBar()->isVisible());
}

void SmallScreenTest::movingToAnotherScreenFitsTheWindowAgain() {
    QScreen* small = FindScreen(false);
    QScreen* large = FindScreen(true);
    if (small == nullptr || large == nullptr)
        QSKIP("needs a screen that holds the window and one that does not");
    QVERIFY(Open(small));
    VerifyFitted(small);
    if (QTest::currentTestFailed())
        return;
    window_->move(large->availableGeometry().topLeft() + QPoint(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(window_->screen(), large, kWaitMs);
    VerifyClassic(large);
    if (QTest::currentTestFailed())
        return;
    window_->move(small->availableGeometry().topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(window_->screen(), small, kWaitMs);
    VerifyFitted(small);
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
