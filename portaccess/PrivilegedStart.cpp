// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's file capability is used here and nowhere else. The dynamic loader runs
// .preinit_array entries once it has mapped and relocated every library, but before any ELF
// constructor (only libc's own early initialisation runs before): so no Qt or libstdc++ code
// ever runs privileged, and the process keeps its secure-execution mode, which a program started
// by a separate launcher would lose.
#include <sys/auxv.h>

#include "AllowedEnvironment.h"
#include "StartupPrivileges.h"

namespace {

// The loader hands each entry the environment, before the C library makes it `environ`.
void StartUpLpt1Access(int, char**, char** environment) {
    // The LPT1 data register, the one port the window's commands use. Which way the program
    // reaches it is not reported: each access says so when it is refused.
    portaccess::StartUpPortAccess(888, "/proc/self/exe");
    // Started by someone who could run the same code without the program, it takes the
    // environment as given; with the capability, only what the window needs.
    if (getauxval(AT_SECURE) != 0) portaccess::KeepOnlyAllowedEnvironment(environment);
}

using PreinitEntry = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] PreinitEntry privilegedStart = StartUpLpt1Access;

}  // namespace
