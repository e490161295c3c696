// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPalette>

namespace platform {

// Qt's own light palette, the one a window has on a desktop without a theme, spelled out: Qt
// gives a dark desktop's theme its dark one instead, on which the forms' black and red captions
// cannot be read.
QPalette LightPalette();

}  // namespace platform
