// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace platform {

// Whether the program itself places, sizes and activates its windows. X lets it; Wayland leaves
// all three to the compositor, which also decides the frame.
bool ProgramArrangesWindows();

// Gives `window` the keyboard focus where the program may: on an X server without a window
// manager nothing else would. Wayland would only warn.
void ActivateWindow(QWidget* window);

}  // namespace platform
