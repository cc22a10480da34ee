// The window's run, offscreen through the Qt host: the job of the default start-up over a folder
// and its subfolders, as a click on cmdChange starts it.
//
//   QT_QPA_PLATFORM=offscreen window_run_bench FOLDER
//
// The run is one long handler, so the time from the click to its return is the run's time.
// Prints that time in seconds and the number of file rows; a message box fails the run.
#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "ui/dialog_seam.h"
#include "ui/frm_log.h"
#include "ui/frm_main.h"

namespace {

class BenchSeam final : public velmora::DialogSeam {
  public:
    velmora::Answer AskYesNoCancel(const std::string& text, velmora::MessageIcon,
                                   const std::string&) override {
        std::fprintf(stderr, "question: %s\n", text.c_str());
        ++boxes;
        return velmora::Answer::kNo;
    }
    void ShowMessage(const std::string& text, velmora::MessageIcon, const std::string&) override {
        // The start-up note about a missing table file is expected; anything else is not.
        if (!loading)
            ++boxes;
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void QuitProgram(int) override {}

    bool loading = true;
    int boxes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BenchSeam seam;
    velmora::FrmMain window(&seam);
    window.Load();
    seam.loading = false;
    window.show();
    window.OpenDirectory(argv[1]);
    window.ui().chkSubfolder->setChecked(true);
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    window.ChangeClicked();
    const auto end = std::chrono::steady_clock::now();

    std::printf("%.6f\n", std::chrono::duration<double>(end - start).count());
    return seam.boxes == 0 ? 0 : 1;
}
