// velmora_screenshot: the main window as the README shows it, opened in the current directory
// with the boxes answered by a recording seam, on the light palette or a dark one, saved as PNG.
// With QT_SCALE_FACTOR=2 the picture has twice the pixels. --screen WxH runs it offscreen on a
// screen of that many pixels (by default Qt's offscreen screen, 800 x 800): at scale 2 on one
// 900 pixels high the window fits the screen and scrolls. With --show it stays open instead (to
// be looked at under Xvfb). --old TABLE chooses that item of the old selector first.
//   velmora_screenshot [--dark] [--log] [--screen WxH] [--old TABLE] (--show | OUT.png)
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ui/frm_log.h"
#include "ui/qt_translation.h"
#include "ui_fixture.h"

namespace {

// An offscreen screen of the size given ("1600x900"), through Qt's configuration file of the
// offscreen platform; false for a size that is none.
bool UseOffscreenScreen(const char* size, QTemporaryFile& config) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(QString::fromLatin1(size));
    if (!match.hasMatch() || !config.open())
        return false;
    config.write(
        QStringLiteral("{\"synchronousWindowSystemEvents\": false, "
                       "\"windowFrameMargins\": true, \"screens\": [{\"name\": \"screen\", "
                       "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                       "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(match.captured(1), match.captured(2))
            .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName("offscreen:configfile=" + config.fileName()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before Qt starts: the screen it takes.
    QTemporaryFile config;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0 && !UseOffscreenScreen(argv[i + 1], config)) {
            std::fprintf(stderr, "velmora_screenshot: --screen takes WIDTHxHEIGHT\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    velmora::InstallQtTranslation(app);
    bool dark = false;
    bool show_only = false;
    bool log = false;
    QString old_table;  // --old NAME: that old table chosen first
    QString out;
    const QStringList args = QApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--dark"))
            dark = true;
        else if (arg == QStringLiteral("--show"))
            show_only = true;
        else if (arg == QStringLiteral("--log"))
            log = true;
        else if (arg == QStringLiteral("--screen"))
            ++i;
        else if (arg == QStringLiteral("--old") && i + 1 < args.size())
            old_table = args[++i];
        else
            out = arg;
    }
    if (!show_only && out.isEmpty()) {
        std::fprintf(stderr,
                     "velmora_screenshot [--dark] [--log] [--screen WxH] [--old TABLE] "
                     "(--show | OUT.png)\n");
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
    if (!old_table.isEmpty())
        velmora::testing::PickItem(window->ui().cmbOldCP, old_table);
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
