// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Clears every environment variable but those the window needs to reach its display, its
// session bus and a screen reader. In secure-execution mode the loader ignores LD_* already;
// this does the same for what libraries load later: Qt plugins, GTK, GIO and GL modules and the
// like, which the environment would otherwise choose and run while the process holds the port.
// `environment` is the array that the loader hands the .preinit_array entries and the C library
// later makes `environ`, which is still null then. Allocates nothing: it compacts the array.
void KeepOnlyAllowedEnvironment(char** environment);

}  // namespace portaccess
