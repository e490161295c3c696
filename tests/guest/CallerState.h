// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

#include "CheckTally.h"

namespace guest {

// What a caller may leave to the program across exec, for its start-up's claim to leave as it
// was: SIGALRM ignored and blocked, with SIGUSR1, perhaps pending too, and a real-time timer
// armed. The claim takes SIGALRM and that timer while it waits.

// Sets that state, in the child that then execs the program, with a SIGALRM pending besides
// where `alarmPending` says; false if the system refused.
bool LeaveCallerState(bool alarmPending);

// Checks, first thing in main, that the program still has that state: the same mask, SIGALRM
// still ignored, pending where `alarmPending` says the caller left it so and not otherwise, and
// the timer still due when the caller set it to be, `exec` on the steady clock being when the
// caller set it.
void CheckCallerStateKept(CheckTally& tally, std::chrono::nanoseconds exec, bool alarmPending);

}  // namespace guest
