// The program's own pictures: the small logo imgOrva and the window icon, drawn in code.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace velmora {

// The 30 x 14 logo.
QPixmap LogoPixmap();
// The window icon, in a few sizes.
QIcon WindowIcon();

// A picture that reports a click (imgOrva).
class ClickablePicture : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // With the focus: Space, Enter and Return click it, and a focus frame shows.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
