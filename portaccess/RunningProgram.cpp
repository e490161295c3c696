// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProgram.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "NoGrantNotice.h"

namespace portaccess {

bool NamesTheRunningProgram(const char* programLink) {
    char path[PATH_MAX];
    const ssize_t length = readlink(programLink, path, sizeof path - 1);
    if (length <= 0) {
        SayNoGrantBecause(programLink, " does not say where the program is");
        return false;
    }
    path[length] = '\0';
    struct stat running {};
    struct stat named {};
    if (stat(programLink, &running) != 0 || stat(path, &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
        SayNoGrantBecause(path, " is no longer the running program");
        return false;
    }
    return true;
}

}  // namespace portaccess
