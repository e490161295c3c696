// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramPath.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

#include "NoGrantNotice.h"

namespace portaccess {

bool ReadProgramPath(const char* programLink, ProgramPath& path) {
    const ssize_t length = readlink(programLink, path.data(), path.size() - 1);
    if (length <= 0 || path[0] != '/') {
        SayNoGrantBecause(programLink, " does not say where the program is");
        return false;
    }
    path[static_cast<std::size_t>(length)] = '\0';
    return true;
}

}  // namespace portaccess
