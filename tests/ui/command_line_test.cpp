// The command line of velmora: what it answers without a window, and the folder the window
// opens in (the lists and vlm.cfg come from there).
#include <QTest>
#include <filesystem>

#include "support/published_tables.h"
#include "ui/command_line.h"
#include "ui/dir_list.h"
#include "ui/file_list.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

using Action = VelmoraCommand::Action;
Q_DECLARE_METATYPE(VelmoraCommand::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    void arguments_data();
    void arguments();
    void theWindowOpensInTheFolderGiven_data();
    void theWindowOpensInTheFolderGiven();
    void aFolderThatCannotBeOpenedIsRefused_data();
    void aFolderThatCannotBeOpenedIsRefused();
    void helpIsCroatianAndVersionIsVlms();
};

void CommandLineTest::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");  // a part of the message

    QTest::newRow("nothing: the current directory") << QStringList{} << Action::kOpen << ""
                                                    << "";
    QTest::newRow("a folder") << QStringList{"stranice"} << Action::kOpen << "stranice"
                              << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::kHelp << ""
                        << "";
    QTest::newRow("--help after a folder") << QStringList{"a", "--help"} << Action::kHelp << ""
                                           << "";
    QTest::newRow("--help wins over an unknown option")
        << QStringList{"--nema", "--help"} << Action::kHelp << ""
        << "";
    QTest::newRow("-V") << QStringList{"-V"} << Action::kVersion << ""
                        << "";
    QTest::newRow("the first of --version and --help wins")
        << QStringList{"--version", "--help"} << Action::kVersion << ""
        << "";
    QTest::newRow("-- ends the options: a folder named --help")
        << QStringList{"--", "--help"} << Action::kOpen << "--help"
        << "";
    QTest::newRow("a lone - is a folder name") << QStringList{"-"} << Action::kOpen << "-"
                                               << "";
    QTest::newRow("an unknown option")
        << QStringList{"--mapa", "x"} << Action::kError << ""
        << "velmora: nepoznata opcija '--mapa'. Upute: velmora --help";
    QTest::newRow("two folders") << QStringList{"a", "b"} << Action::kError << ""
                                 << "zadano je više od jedne mape ('a', 'b')";
    QTest::newRow("an empty name") << QStringList{""} << Action::kError << ""
                                   << "ime mape je prazno";
    QTest::newRow("a control byte in a name is shown as \\xHH")
        << QStringList{"a", "b\nc"} << Action::kError << ""
        << "'b\\x0Ac'";
}

void CommandLineTest::arguments() {
    QFETCH(QStringList, args);
    QFETCH(Action, action);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    std::vector<std::string> arguments;
    for (const QString& arg : args)
        arguments.push_back(arg.toStdString());
    const VelmoraCommand command = ParseVelmoraCommand(arguments);
    QCOMPARE(command.action, action);
    QCOMPARE(command.folder, folder.toStdString());
    if (message.isEmpty())
        QVERIFY(command.message.empty());
    else
        QVERIFY2(command.message.find(message.toStdString()) != std::string::npos,
                 command.message.c_str());
}

void CommandLineTest::theWindowOpensInTheFolderGiven_data() {
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute") << false;
    QTest::newRow("relative to the current directory") << true;
}

// As main() does it: the folder becomes the current directory, then the window starts there,
// with its lists on that folder and the tables of its vlm.cfg.
void CommandLineTest::theWindowOpensInTheFolderGiven() {
    QFETCH(bool, relative);
    TempTree start;
    QVERIFY(start.EnterAsCurrentFolder());
    const std::string folder = start.MakeFolder("stranice s čćžšđ");
    start.Write("stranice s čćžšđ/a.htm", "a");
    start.Write("stranice s čćžšđ/b.txt", "b");
    start.Write("stranice s čćžšđ/vlm.cfg", kExampleTableFile);
    start.Write("top.htm", "t");

    QCOMPARE(EnterFolder(relative ? std::string("stranice s čćžšđ") : folder), std::string());
    RecordingSeam seam;
    bool loaded = false;
    std::unique_ptr<FrmMain> window = OpenMainWindow(seam, &loaded);
    QVERIFY(loaded);
    QCOMPARE(window->ui().dirList->path(), folder);
    QCOMPARE(window->ui().filList->folder(), folder);
    QCOMPARE(window->ui().filList->Names(), std::vector<std::string>{"a.htm"});
    QVERIFY(window->tables().custom.loaded);  // vlm.cfg of that folder, not of the start
    QCOMPARE(window->tables().custom.name1, std::string("Moj set 1"));
    QVERIFY(seam.boxes.empty());  // no box about a missing vlm.cfg
}

void CommandLineTest::aFolderThatCannotBeOpenedIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "nema"
                             << "velmora: mapa '%1' ne postoji.";
    QTest::newRow("a file") << "datoteka.htm"
                            << "velmora: '%1' nije mapa.";
    QTest::newRow("below a file")
        << "datoteka.htm/mapa"
        << "velmora: mapa '%1' ne može se otvoriti: Dio putanje nije direktorij.";
}

void CommandLineTest::aFolderThatCannotBeOpenedIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    TempTree start;
    QVERIFY(start.EnterAsCurrentFolder());
    start.Write("datoteka.htm", "x");
    const std::string path = start.Path(name.toStdString());
    QCOMPARE(EnterFolder(path), message.arg(QString::fromStdString(path)).toStdString());
    QCOMPARE(std::filesystem::current_path().string(), start.path());  // still where it was
}

void CommandLineTest::helpIsCroatianAndVersionIsVlms() {
    const std::string& help = VelmoraHelpText();
    QCOMPARE(help.substr(0, 25), std::string("Upotreba: velmora [MAPA]\n"));
    for (const char* part :
         {"Č č Ć ć Đ đ Š š Ž ž", "-h, --help", "-V, --version", "vlm.cfg", "dijakritičkim"})
        QVERIFY2(help.find(part) != std::string::npos, part);
    QCOMPARE(VelmoraVersionText(), std::string("velmora (Orva. Velmora) 2.8.2"));
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
