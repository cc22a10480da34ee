// velmora_screenshot: the main window as the README shows it, opened in the current directory
// with the boxes answered by a recording seam, on the light palette or a dark one, saved as PNG.
// With QT_SCALE_FACTOR=2 the picture has twice the pixels. With --show it stays open instead
// (to be looked at under Xvfb).
//   velmora_screenshot [--dark] [--log] (--show | OUT.png)
#include <QApplication>
#include <QPixmap>
#include <QStyleFactory>
#include <QTest>
#include <cstdio>

#include "ui/frm_log.h"
#include "ui_fixture.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bool dark = false;
    bool show_only = false;
    bool log = false;
    QString out;
    for (const QString& arg : QApplication::arguments().mid(1)) {
        if (arg == QStringLiteral("--dark"))
            dark = true;
        else if (arg == QStringLiteral("--show"))
            show_only = true;
        else if (arg == QStringLiteral("--log"))
            log = true;
        else
            out = arg;
    }
    if (!show_only && out.isEmpty()) {
        std::fprintf(stderr, "velmora_screenshot [--dark] [--log] (--show | OUT.png)\n");
        return 2;
    }
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(velmora::testing::DarkPalette());
    }
    velmora::testing::RecordingSeam seam;
    auto window = velmora::testing::OpenMainWindow(seam);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    if (log) {
        window->log_window().ShowLog();
        if (!QTest::qWaitForWindowExposed(&window->log_window()))
            return 1;
    }
    if (show_only)
        return QApplication::exec();
    QApplication::processEvents();
    QWidget* shot = log ? static_cast<QWidget*>(&window->log_window()) : window.get();
    return shot->grab().save(out) ? 0 : 1;
}
