/*
 * Draws the logo and the window icon with QPainter at run time, and turns a QLabel into a picture
 * that can be clicked. Both drawings share three colours and start from a transparent pixmap with
 * a gradient plate, on which the lettering and the red strokes are laid. Mouse and keyboard input
 * end in the same clicked() signal, so a receiver needs one connection for both.
 */
#include "ui/logo.h"

#include <QFont>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace velmora {

namespace {

const QColor kDeepBlue(0, 48, 128);
const QColor kLightBlue(64, 128, 224);
const QColor kCaronRed(208, 32, 32);

// A rounded blue plate with a white "V" whose right arm carries a red caron: the letters that
// move from one encoding to another.
QPixmap PaintMark(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, size);
    plate.setColorAt(0, kLightBlue);
    plate.setColorAt(1, kDeepBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    // The half-pixel inset keeps the antialiased edge inside the pixmap; the corner radius grows
    // with the size, 3.2 at 16 pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);

    // Coordinates below are on a 32-unit grid: at size 16, s is 0.5 and the foot of the V lands at
    // (8, 13.5).
    const double s = size / 32.0;
    QPen letter(Qt::white, 4.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(letter);
    // Without this the plate's gradient would also fill the V, since drawPath closes an open path
    // for filling.
    painter.setBrush(Qt::NoBrush);
    QPainterPath v;
    v.moveTo(7 * s, 11 * s);
    v.lineTo(16 * s, 27 * s);
    v.lineTo(25 * s, 11 * s);
    painter.drawPath(v);

    QPen caron(kCaronRed, 2.6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(caron);
    QPainterPath hacek;
    hacek.moveTo(11 * s, 3.5 * s);
    hacek.lineTo(16 * s, 7.5 * s);
    hacek.lineTo(21 * s, 3.5 * s);
    painter.drawPath(hacek);
    return pixmap;
}

}  // namespace

QPixmap LogoPixmap() {
    QPixmap pixmap(30, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, 14);
    plate.setColorAt(0, kLightBlue);
    plate.setColorAt(1, kDeepBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 29, 13), 3, 3);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    // Text is drawn with the pen, so the NoPen used for the plate has to be replaced first.
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 30, 14), Qt::AlignCenter, QStringLiteral("Orva"));
    painter.setPen(QPen(kCaronRed, 1.2));
    painter.drawLine(QPointF(3, 2.5), QPointF(27, 2.5));
    return pixmap;
}

QIcon WindowIcon() {
    QIcon icon;
    // Each size is painted afresh, so strokes scale as vectors, not as a resized bitmap.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(PaintMark(size));
    return icon;
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The label that took the press also gets the release, even outside its bounds, so dragging
    // off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace velmora

namespace velmora {

void ClickablePicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            emit clicked();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void ClickablePicture::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // initFrom leaves this field alone; a style may use it to pick a contrasting frame colour.
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace velmora
