#include "ui/dialog_seam.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <utility>

namespace velmora {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kQuestion:
            return QMessageBox::Question;
        case MessageIcon::kWarning:
            return QMessageBox::Warning;
        case MessageIcon::kError:
            return QMessageBox::Critical;
        case MessageIcon::kInformation:
            return QMessageBox::Information;
        case MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

QString BoxText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The standard buttons carry Croatian captions, like every other text of the program.
void CaptionButtons(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "&Da"},
        {QMessageBox::No, "&Ne"},
        {QMessageBox::Cancel, "&Odustani"},
        {QMessageBox::Ok, "U redu"},
    };
    for (const auto& [which, caption] : captions) {
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromUtf8(caption));
    }
}

}  // namespace

std::string BoxTitle(const std::string& title) {
    return title.empty() ? std::string(kAppTitle) : title;
}

Answer QtDialogs::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                 const std::string& title, Answer default_answer) {
    QMessageBox box(BoxIcon(icon), QString::fromStdString(BoxTitle(title)), BoxText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Cancel);
    // The default button has the focus when the box opens: Enter presses it.
    box.setDefaultButton(default_answer == Answer::kYes  ? QMessageBox::Yes
                         : default_answer == Answer::kNo ? QMessageBox::No
                                                         : QMessageBox::Cancel);
    CaptionButtons(box);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return Answer::kYes;
    if (box.clickedButton() == box.button(QMessageBox::No))
        return Answer::kNo;
    return Answer::kCancel;
}

void QtDialogs::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    ShowMessageOver(owner_, text, icon, title);
}

void QtDialogs::ShowMessageOver(QWidget* owner, const std::string& text, MessageIcon icon,
                                const std::string& title) {
    QMessageBox box(BoxIcon(icon), QString::fromStdString(BoxTitle(title)), BoxText(text),
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    CaptionButtons(box);
    box.exec();
}

std::optional<std::string> QtDialogs::ChooseFolder(const std::string& start,
                                                   const std::string& title) {
    const QString folder = QFileDialog::getExistingDirectory(
        owner_, QString::fromStdString(title), QFile::decodeName(QByteArray::fromStdString(start)));
    if (folder.isEmpty())
        return std::nullopt;
    return QFile::encodeName(folder).toStdString();
}

void QtDialogs::QuitProgram(int exit_code) {
    QCoreApplication::exit(exit_code);
}

}  // namespace velmora
