// The window's own colours. On a light palette they are the classic fixed ones; on a dark one
// (the palette's window colour darker than the middle) colours of the same meaning, each made
// light enough to read at kMinimumContrast against what it is drawn on.
#pragma once

#include <QColor>
#include <QPalette>

class QGroupBox;
class QWidget;

namespace velmora {

// The contrast every text of a dark palette reaches (WCAG 2, normal text).
inline constexpr double kMinimumContrast = 4.5;

struct WindowColours {
    QColor frame_caption;     // the frames' captions
    QColor letters;           // the previews and the texts of the search and replacement boxes
    QColor plain;             // "=>" and the captions of unticked boxes
    QColor count;             // the two counters
    QColor count_word;        // "Datoteka" and "Byte"
    QColor ticked_caption;    // the caption of a ticked box
    QColor warning;           // "OPREZ !"
    QColor change_face;       // cmdChange's face
    QColor exit_face;         // cmdExit's face
    QColor face_caption;      // the captions on those two faces
    QColor address;           // lblIme and the log file's name label
    QColor disabled_caption;  // a disabled frame's caption
};

bool IsDarkPalette(const QPalette& palette);
WindowColours ColoursFor(const QPalette& palette);

// WCAG 2 relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& first, const QColor& second);
// The colour with its hue, lighter (on a dark background) or darker (on a light one) until it
// reaches the ratio against the background, or white or black.
QColor WithContrast(const QColor& colour, const QColor& background, double ratio);

// A text colour for the widget's active and inactive states; disabled, the widget keeps the
// palette's grey.
void SetEnabledColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
// A frame's caption colour, grey while the frame is disabled.
void SetFrameCaptionColour(QGroupBox* frame, const QColor& colour, const QColor& disabled);

}  // namespace velmora
