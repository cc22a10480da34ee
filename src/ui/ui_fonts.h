// The window's fonts: the named faces where the system has them, else the nearest sans face.
#pragma once

#include <QFont>

namespace velmora {

enum class FontFace { kArial, kMsSansSerif };

QFont UiFont(FontFace face, double point_size, bool bold = false);

}  // namespace velmora
