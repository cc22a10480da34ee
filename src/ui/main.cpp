// velmora: the window. No command line of its own; it works in the directory it is started in.
#include <QApplication>

#include <csignal>

#include "ui/frm_main.h"

int main(int argc, char** argv) {
    // Past a file size limit a write fails with an error the run reports, instead of the signal
    // killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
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
