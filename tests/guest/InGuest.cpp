// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InGuest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace guest {

bool RunningInTestGuest() {
    const int file = open("/proc/cmdline", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char text[4096];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return false;
    text[length] = '\0';
    constexpr char kWord[] = "lpt1io.guest";
    for (const char* at = text; (at = std::strstr(at, kWord)) != nullptr; at += sizeof kWord - 1) {
        const bool startsWord = at == text || at[-1] == ' ';
        const char after = at[sizeof kWord - 1];
        if (startsWord && (after == ' ' || after == '\n' || after == '\0')) return true;
    }
    return false;
}

}  // namespace guest
