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

void ActivateFirstShownWindow(QWidget* window) {
    // Qt asks with the token; it ends one launch, so this runs once.
    if (ProgramArrangesWindows() || !qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"))
        window->activateWindow();
}

}  // namespace platform
