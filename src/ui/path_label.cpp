/*
 * Fits a path into a one-line label: SetPath keeps the full path, and both it and a resize cut the
 * shown text afresh from that copy, so a wider label regains its folders.
 */
#include "ui/path_label.h"

#include <QResizeEvent>

namespace velmora {

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // Without a slash this is -1, so name becomes the whole path and the last return elides it.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const int name_width = metrics.horizontalAdvance(name);
    const int room = width - name_width;
    // The folders keep their start and their last slash, around an ellipsis at least.
    if (slash >= 0 && room >= metrics.horizontalAdvance(QStringLiteral("/\u2026/")))
        return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, room) + name;
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping makes tags show as typed; pre keeps line breaks and runs of spaces.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void PathLabel::SetPath(const QString& path) {
    // An unchanged path is still elided again while the label shows nothing.
    if (path == path_ && !text().isEmpty())
        return;
    path_ = path;
    setToolTip(PlainToolTip(path));
    setAccessibleName(path);
    Elide();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void PathLabel::Elide() {
    setText(ElidedPath(path_, fontMetrics(), contentsRect().width()));
}

}  // namespace velmora
