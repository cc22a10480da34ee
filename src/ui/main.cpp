// velmora: the window. No command line of its own; it works in the directory it is started in.
#include <QApplication>

#include "ui/frm_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    // Closing the main window ends the program; hiding the log window never does.
    QApplication::setQuitOnLastWindowClosed(false);

    velmora::FrmMain window;
    if (!window.Load())
        return 1;
    window.show();
    return QApplication::exec();
}
