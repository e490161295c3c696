// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>

namespace platform {

// Makes the Windows font names that forms are designed with resolve to installed fonts of the
// same metrics, so captions fit their design boxes, and makes the platform's default face the
// application's.
void InstallWindowsFontStandIns();

// "MS Sans Serif" at a character height of `pixels`, as the forms are designed.
QFont WindowsFont(int pixels, QFont::Weight weight = QFont::Normal);

}  // namespace platform
