// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowSystem.h"

#include <QGuiApplication>

namespace platform {

bool ProgramArrangesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ActivateWindow(QWidget* window) {
    if (ProgramArrangesWindows()) window->activateWindow();
}

}  // namespace platform
