// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the start-up step leaves of the environment in secure-execution mode: what the window
// needs for its display, its bus and a screen reader, and nothing that chooses code to load.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "AllowedEnvironment.h"

namespace {

const char* const kKept[] = {
    "DISPLAY",
    "XAUTHORITY",
    "HOME",
    "WAYLAND_DISPLAY",
    "XDG_RUNTIME_DIR",
    "DBUS_SESSION_BUS_ADDRESS",
    "AT_SPI_BUS_ADDRESS",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
    "LANG",
    "LC_ALL",
    "LC_CTYPE",
    "XCURSOR_THEME",
    "XCURSOR_SIZE",
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_ENABLE_HIGHDPI_SCALING",
    "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_FONT_DPI",
    "DESKTOP_STARTUP_ID",
    "XDG_ACTIVATION_TOKEN",
};

// Each chooses code that a library loads, or which of the installed modules it loads.
const char* const kCleared[] = {
    "QT_PLUGIN_PATH",
    "QT_QPA_PLATFORM_PLUGIN_PATH",
    "QT_QPA_PLATFORM",
    "QT_QPA_GENERIC_PLUGINS",
    "QT_QPA_PLATFORMTHEME",
    "QT_STYLE_OVERRIDE",
    "QT_IM_MODULE",
    "QT_XCB_GL_INTEGRATION",
    "QT_WAYLAND_SHELL_INTEGRATION",
    "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
    "XDG_CURRENT_DESKTOP",
    "DESKTOP_SESSION",
    "GTK_MODULES",
    "GTK3_MODULES",
    "GTK_PATH",
    "GTK_EXE_PREFIX",
    "GTK_IM_MODULE_FILE",
    "GDK_PIXBUF_MODULE_FILE",
    "GDK_PIXBUF_MODULEDIR",
    "GIO_EXTRA_MODULES",
    "GIO_MODULE_DIR",
    "LIBGL_DRIVERS_PATH",
    "__EGL_VENDOR_LIBRARY_DIRS",
    "__EGL_VENDOR_LIBRARY_FILENAMES",
    // One look-alike of each kept name, in their order: a name that begins as it does up to its
    // last word and ends otherwise, or for a name of one word the name with more after it; and
    // the start of a kept name alone.
    "DISPLAYS",
    "XAUTHORITY_FILE",
    "HOME_",
    "WAYLAND_DEBUG",
    "XDG_RUNTIME_PATH",
    "DBUS_SESSION_BUS_PID",
    "AT_SPI_BUS_NAME",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_OFF",
    "LANGUAGE",
    "LC_ALL_MODULES",
    "LC_COLLATE",
    "XCURSOR_PATH",
    "XCURSOR_DISCOVER",
    "QT_SCALE_FACTORS",
    "QT_SCREEN_SCALE_FACTOR",
    "QT_ENABLE_HIGHDPI_PIXMAPS",
    "QT_SCALE_FACTOR_ROUNDING_MODE",
    "QT_FONT_SIZE",
    "DESKTOP_STARTUP_NOTIFY",
    "XDG_ACTIVATION_COOKIE",
    "XDG_RUNTIME",
};

std::string ValueOf(const char* name) { return std::string("value of ") + name; }

TEST(AllowedEnvironment, KeepsWhatTheWindowNeedsAndClearsTheRest) {
    const pid_t child = fork();
    if (child == 0) {
        if (clearenv() != 0) _exit(2);
        for (const char* name : kKept) setenv(name, ValueOf(name).c_str(), 1);
        for (const char* name : kCleared) setenv(name, "/tmp/chosen", 1);
        portaccess::KeepOnlyAllowedEnvironment(environ);
        int wrong = 0;
        for (const char* name : kKept) {
            const char* value = std::getenv(name);
            if (value == nullptr || value != ValueOf(name)) {
                std::fprintf(stderr, "lost %s\n", name);
                ++wrong;
            }
        }
        for (const char* name : kCleared) {
            if (std::getenv(name) != nullptr) {
                std::fprintf(stderr, "kept %s\n", name);
                ++wrong;
            }
        }
        std::size_t left = 0;
        while (environ[left] != nullptr) ++left;
        if (left != std::size(kKept)) ++wrong;
        _exit(wrong == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
