#pragma once

#include <QPalette>

namespace platform {

// Qt's own light palette, the one a window has on a desktop without a theme, spelled out: Qt
// gives a dark desktop's theme its dark one instead, on which the forms' black and red captions
// cannot be read.
QPalette LightPalette();

}  // namespace platform
