#include "ui/ui_colours.h"

#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// A designed dark-palette colour, made readable against the background it will meet.
QColor Readable(const QColor& colour, const QColor& background) {
    return WithContrast(colour, background, kMinimumContrast);
}

}  // namespace

bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor WithContrast(const QColor& colour, const QColor& background, double ratio) {
    // Away from the background: lighter on a dark one, darker on a light one.
    const bool lighten = RelativeLuminance(background) < 0.18;
    QColor hsl = colour.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    while (ContrastRatio(hsl, background) < ratio) {
        if (lighten ? lightness >= 1.0f : lightness <= 0.0f)
            break;
        lightness = std::clamp(lightness + (lighten ? 0.01f : -0.01f), 0.0f, 1.0f);
        hsl = QColor::fromHslF(hue, saturation, lightness);
    }
    return hsl.toRgb();
}

WindowColours ColoursFor(const QPalette& palette) {
    WindowColours colours;
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
    colours.disabled_caption = disabled;
    if (!IsDarkPalette(palette)) {
        colours.frame_caption = QColor(64, 64, 64);
        colours.letters = QColor(0, 0, 192);
        colours.plain = QColor(0, 0, 0);
        colours.count = QColor(0, 0, 255);
        colours.count_word = QColor(0, 128, 0);
        colours.ticked_caption = QColor(0, 0, 255);
        colours.warning = QColor(255, 0, 0);
        colours.change_face = QColor(192, 255, 192);
        colours.exit_face = QColor(255, 192, 192);
        colours.face_caption = QColor(0, 0, 0);
        colours.address = palette.color(QPalette::Active, QPalette::Highlight);
        return colours;
    }
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // The box texts are drawn on the base colour, the rest on the window colour; a letter colour
    // readable on both serves the previews and the boxes alike.
    colours.frame_caption = Readable(QColor(200, 200, 200), window);
    colours.letters = Readable(Readable(QColor(150, 170, 255), window), base);
    colours.plain = Readable(palette.color(QPalette::Active, QPalette::WindowText), window);
    colours.count = Readable(QColor(120, 150, 255), window);
    colours.count_word = Readable(QColor(90, 200, 90), window);
    colours.ticked_caption = colours.count;
    colours.warning = Readable(QColor(255, 100, 100), window);
    colours.change_face = QColor(36, 92, 36);
    colours.exit_face = QColor(112, 36, 36);
    colours.face_caption = Readable(
        Readable(palette.color(QPalette::Active, QPalette::ButtonText), colours.change_face),
        colours.exit_face);
    colours.address = Readable(palette.color(QPalette::Active, QPalette::Highlight), window);
    return colours;
}

void SetEnabledColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

void SetFrameCaptionColour(QGroupBox* frame, const QColor& colour, const QColor& disabled) {
    frame->setStyleSheet(QStringLiteral("QGroupBox#%1::title { color: %2; }"
                                        "QGroupBox#%1::title:disabled { color: %3; }")
                             .arg(frame->objectName(), colour.name(), disabled.name()));
}

}  // namespace velmora
