// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <limits.h>

#include <array>

namespace portaccess {

// Where the program's file is, as the kernel names it: absolute, every symbolic link resolved.
using ProgramPath = std::array<char, PATH_MAX>;

// Reads the path that `programLink` (/proc/self/exe) gives, once, so that every check of the
// start-up step judges the same name. Where it gives no absolute path, says so on standard error
// and answers false. System calls only.
bool ReadProgramPath(const char* programLink, ProgramPath& path);

}  // namespace portaccess
