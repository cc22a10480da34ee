#include "ui/ui_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace velmora {

namespace {

QString FirstPresent(const QStringList& families) {
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

const QString& Family(FontFace face) {
    // Metric-compatible faces first, then the common sans faces.
    static const QString arial = FirstPresent(
        {"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "Nimbus Sans L", "DejaVu Sans"});
    static const QString ms_sans =
        FirstPresent({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                      "Nimbus Sans", "Nimbus Sans L", "DejaVu Sans"});
    return face == FontFace::kArial ? arial : ms_sans;
}

}  // namespace

QFont UiFont(FontFace face, double point_size, bool bold) {
    QFont font(Family(face));
    font.setPointSizeF(point_size);
    font.setBold(bold);
    return font;
}

}  // namespace velmora
