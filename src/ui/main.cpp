// velmora: the window. It opens in the folder given on the command line, or in the directory it
// is started in; --help and --version answer on the terminal without a window.
#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/frm_main.h"
#include "ui/qt_translation.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

// An argument before "--" that begins with "-": one of velmora's, or of Qt's.
bool HasOption(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (arg.size() > 1 && arg[0] == '-')
            return true;
    }
    return false;
}

int Print(std::FILE* stream, const std::string& text, int exit_code) {
    std::fputs(text.c_str(), stream);
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', stream);
    // A standard output that takes nothing (velmora --help >/dev/full) is an error of its own.
    if (std::fflush(stream) != 0 && exit_code == 0)
        return 3;
    return exit_code;
}

// The answers that need no window: the usage text and the version, or an error.
int Answer(const velmora::VelmoraCommand& command) {
    using Action = velmora::VelmoraCommand::Action;
    switch (command.action) {
        case Action::kHelp:
            return Print(stdout, velmora::VelmoraHelpText(), 0);
        case Action::kVersion:
            return Print(stdout, velmora::VelmoraVersionText(), 0);
        case Action::kError:
        case Action::kOpen:
            break;
    }
    return Print(stderr, command.message, 2);
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails with an error the run reports, instead of the signal
    // killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // --help and --version before Qt starts: they need no display. So does a folder that cannot
    // be opened, when nothing on the command line is left for Qt.
    const velmora::VelmoraCommand early = velmora::ParseVelmoraCommand(Arguments(argc, argv));
    if (early.action == velmora::VelmoraCommand::Action::kHelp ||
        early.action == velmora::VelmoraCommand::Action::kVersion)
        return Answer(early);
    // Without any option on the command line nothing is left for Qt: the answer is final.
    const bool nothing_for_qt = !HasOption(Arguments(argc, argv));
    if (nothing_for_qt) {
        if (early.action != velmora::VelmoraCommand::Action::kOpen)
            return Answer(early);
        if (!early.folder.empty()) {
            if (const std::string error = velmora::EnterFolder(early.folder); !error.empty())
                return Print(stderr, error, 2);
        }
    }

    QApplication app(argc, argv);  // takes its own options (-platform, -style, ...) out of argv
    if (!nothing_for_qt) {
        const velmora::VelmoraCommand command = velmora::ParseVelmoraCommand(Arguments(argc, argv));
        if (command.action != velmora::VelmoraCommand::Action::kOpen)
            return Answer(command);
        if (!command.folder.empty()) {
            if (const std::string error = velmora::EnterFolder(command.folder); !error.empty())
                return Print(stderr, error, 2);
        }
    }
    QApplication::setApplicationName(QStringLiteral("velmora"));
    velmora::InstallQtTranslation(app);
    // Closing the main window ends the program; hiding the log window never does.
    QApplication::setQuitOnLastWindowClosed(false);

    velmora::FrmMain window;
    if (!window.Load())
        return 1;
    window.show();
    return QApplication::exec();
}
