// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ProgramPath.h"

namespace portaccess {

// Whether every folder that holds the program, from its own up to the root, is owned by root
// and writable by root alone. Qt loads plugins and reads qt.conf from the program's own folder
// whatever the environment says, so a copy of the program (a hard link keeps the capability) in
// a folder that someone else may write to must not be granted the port. Where Qt finds no folder
// of the program's, as once its file has been replaced, it takes the working folder instead,
// which this does not look at: the start-up step leaves it for /. Where it answers no, it says
// why on standard error. System calls only.
bool ProgramFoldersAreRootOnly(ProgramPath path);

}  // namespace portaccess
