// Qt's own texts in the window in Croatian: the folder dialog, the text boxes' menu and the
// standard buttons, from Qt's translation; without it they stay English and the window opens
// as ever. The About box names the team in Croatian.
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "ui/about_box.h"
#include "ui/qt_translation.h"
#include "ui_fixture.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

bool HasCroatianQtTranslation() {
    return QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_hr.qm"));
}

// The texts of the standard menu of a text box, as its right-click shows it.
QStringList MenuTexts(QPlainTextEdit& box) {
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << ShownCaption(action->text()).section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

}  // namespace

class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void qtTextsAreCroatian();
    void withoutTheTranslationQtStaysEnglish();
    void aboutBoxNamesTheTeamInCroatian();

  private:
    std::unique_ptr<TempTree> dir_;
    QTranslator* translator_ = nullptr;
};

void TranslationTest::init() {
    dir_ = std::make_unique<TempTree>();
    QVERIFY(dir_->EnterAsCurrentFolder());
}

void TranslationTest::cleanup() {
    if (translator_ != nullptr) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    dir_.reset();
}

void TranslationTest::qtTextsAreCroatian() {
    if (!HasCroatianQtTranslation())
        QSKIP(
            "Qt's Croatian translation (qt6-translations-l10n, which scripts/deps.sh installs) "
            "is not installed");
    translator_ = InstallQtTranslation(*qApp);
    QVERIFY(translator_ != nullptr);

    // The folder dialog of the folder button, as Qt draws it where the desktop has none.
    QFileDialog dialog(nullptr, QString::fromUtf8("Odaberi direktorij"),
                       QString::fromStdString(dir_->path()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QCOMPARE(dialog.labelText(QFileDialog::LookIn), QString::fromUtf8("Pogledaj u:"));
    QCOMPARE(dialog.labelText(QFileDialog::Reject), QString::fromUtf8("Odustani"));
    for (QFileDialog::DialogLabel label :
         {QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept}) {
        const QString text = dialog.labelText(label);
        for (const char* english :
             {"Directory:", "File &name:", "Files of type:", "&Choose", "&Open", "Choose"})
            QVERIFY2(text != QLatin1String(english), qPrintable(text));
    }

    // The search box's right-click menu.
    RecordingSeam seam;
    auto window = OpenMainWindow(seam);
    const QStringList menu = MenuTexts(*window->ui().txtSearch);
    QVERIFY2(menu.contains(QString::fromUtf8("Poništi")), qPrintable(menu.join(", ")));
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!menu.contains(QLatin1String(english)), qPrintable(menu.join(", ")));

    // The standard buttons.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(ShownCaption(buttons.button(QDialogButtonBox::Cancel)->text()),
             QString::fromUtf8("Odustani"));
    QVERIFY(ShownCaption(buttons.button(QDialogButtonBox::Close)->text()) != "Close");
}

void TranslationTest::withoutTheTranslationQtStaysEnglish() {
    const std::string empty = dir_->MakeFolder("no-translations");
    QVERIFY(InstallQtTranslation(*qApp, QString::fromStdString(empty)) == nullptr);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
    RecordingSeam seam;
    bool loaded = false;
    auto window = OpenMainWindow(seam, &loaded);
    QVERIFY(loaded);
    QVERIFY(MenuTexts(*window->ui().txtSearch).contains("Undo"));
}

void TranslationTest::aboutBoxNamesTheTeamInCroatian() {
    const QStringList lines = QString::fromStdString(AboutText()).split("\r\n");
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[2], QString::fromUtf8("Tim Velmore"));
}

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
