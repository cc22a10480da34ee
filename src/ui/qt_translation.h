// Qt's own texts in the window (the folder dialog, the text boxes' menu, the standard buttons)
// in Croatian, as every text of the program is.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace velmora {

// Qt's translation folder as Qt was built with it (on Debian, /usr/share/qt6/translations, which
// qt6-translations-l10n fills).
QString QtTranslationsFolder();

// Installs Qt's Croatian translation (qtbase_hr.qm) from the folder into the application; it
// lives as long as the application. Nothing when the folder has none: Qt's texts stay English
// and nothing else changes.
QTranslator* InstallQtTranslation(QCoreApplication& app,
                                  const QString& folder = QtTranslationsFolder());

}  // namespace velmora
