// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramPath.h"

namespace portaccess {

// Whether the file at `path`, which `programLink` gave, is still the program that the link leads
// to: /proc/self/exe, which the kernel follows to the running program even once an upgrade has
// replaced its file or it has been removed, while the name it gives then leads to another file or
// none. Device and inode are compared, not the name: a file mounted over the name keeps it. Where
// it answers no, it says why on standard error. System calls only.
bool NamesTheRunningProgram(const char* programLink, const ProgramPath& path);

}  // namespace portaccess
