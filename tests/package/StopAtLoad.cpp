// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the installed program by the package test. Its initialiser runs once the
// start-up step is done, before the program's main and its QApplication, and stops the process
// there, as its user may with SIGSTOP, until the test lets it go on with SIGCONT.
#include <csignal>
#include <cstdio>

namespace {

[[gnu::constructor]] void StopHere() {
    std::fputs("stop at load: stopping\n", stderr);
    std::raise(SIGSTOP);
}

}  // namespace
