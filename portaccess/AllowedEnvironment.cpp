// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AllowedEnvironment.h"

#include <cstddef>
#include <string_view>

namespace portaccess {
namespace {

// Each one names a display, a bus, a file of data or a setting; none names code to load. A bus
// address can name a program to start (unixexec:, autolaunch:), which the exec filter refuses.
constexpr std::string_view kAllowed[] = {
    "DISPLAY",                           // the X server
    "XAUTHORITY",                        // its cookie, where the session keeps it elsewhere;
                                         // ... relative, it is not found from /, the working folder
    "HOME",                              // ~/.Xauthority otherwise, and fontconfig's user cache
    "WAYLAND_DISPLAY",                   // the compositor; it also makes Qt choose Wayland
    "XDG_RUNTIME_DIR",                   // where the compositor's socket and the user bus are
    "DBUS_SESSION_BUS_ADDRESS",          // the session bus, where a screen reader finds the window
    "AT_SPI_BUS_ADDRESS",                // the accessibility bus, where a session gives it directly
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",  // Qt's own AT-SPI bridge, for readers that do not ask
    "LANG",                              // the locale, whose character set typed text and
    "LC_ALL",                            // ... the compose keys follow, named in any of
    "LC_CTYPE",                          // ... these three
    "XCURSOR_THEME",                     // the pointer's look and
    "XCURSOR_SIZE",                      // ... size on Wayland, where the window draws it
    "QT_SCALE_FACTOR",                   // Qt's scaling of the window: one factor,
    "QT_SCREEN_SCALE_FACTORS",           // ... one a screen, as KDE Plasma sets on X,
    "QT_ENABLE_HIGHDPI_SCALING",         // ... whether the screen's density counts,
    "QT_SCALE_FACTOR_ROUNDING_POLICY",   // ... how a fractional factor is rounded,
    "QT_FONT_DPI",                       // ... and the fonts' density
    "DESKTOP_STARTUP_ID",                // the launch on X, which the window's first show ends
    "XDG_ACTIVATION_TOKEN",              // the same on Wayland
};

bool IsAllowed(std::string_view entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return false;
    for (const std::string_view name : kAllowed) {
        if (entry.substr(0, equals) == name) return true;
    }
    return false;
}

}  // namespace

void KeepOnlyAllowedEnvironment(char** environment) {
    char** kept = environment;
    for (char** entry = environment; *entry != nullptr; ++entry) {
        if (IsAllowed(*entry)) *kept++ = *entry;
    }
    *kept = nullptr;
}

}  // namespace portaccess
