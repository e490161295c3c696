// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProgram.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "NoGrantNotice.h"

namespace portaccess {

bool NamesTheRunningProgram(const char* programLink, const ProgramPath& path) {
    struct stat running {};
    struct stat named {};
    if (stat(programLink, &running) != 0 || stat(path.data(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
        SayNoGrantBecause(path.data(), " is no longer the running program");
        return false;
    }
    return true;
}

}  // namespace portaccess
