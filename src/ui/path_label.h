// lblIme: the path of the current file on one line. A path longer than the line loses the middle
// of its folders, so that the file's name stays whole; the whole path is in the tooltip and is
// what a screen reader reads.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace velmora {

// The path as it fits in width: whole when it fits; else the folders elided in their middle and
// the name whole; a name wider than the line alone elided in its middle.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

// A tooltip that shows the text as it is, also when it looks like markup.
QString PlainToolTip(const QString& text);

class PathLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    void SetPath(const QString& path);
    const QString& path() const { return path_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();

    QString path_;
};

}  // namespace velmora
