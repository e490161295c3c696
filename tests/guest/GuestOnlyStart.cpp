// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linked before portaccess/PrivilegedStart.cpp into a guest program that runs the real program's
// start-up: its .preinit_array entry comes first, so that outside the test guest the process
// ends before that start-up asks for a port or claims a port's device. It runs before any
// library is initialised, so it uses the C library alone.
#include <unistd.h>

#include "InGuest.h"

namespace {

void RefuseOutsideTestGuest() {
    if (guest::RunningInTestGuest()) return;
    constexpr char kRefusal[] = "lpt1io guest program: not inside the test guest; doing nothing\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kRefusal, sizeof kRefusal - 1);
    _exit(2);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*guestOnlyStart)() = RefuseOutsideTestGuest;

}  // namespace
