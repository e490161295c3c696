#pragma once

#include <chrono>

#include "CheckTally.h"

namespace guest {

// What a caller may leave to the program across exec, for its start-up's claim to leave as it
// was: SIGALRM ignored and blocked, with SIGUSR1, and a real-time timer armed. The claim takes
// SIGALRM and that timer while it waits.

// Sets that state, in the child that then execs the program; false if the system refused.
bool LeaveCallerState();

// Checks, first thing in main, that the program still has that state: the same mask, SIGALRM
// still ignored and not pending, and the timer still due when the caller set it to be, `exec`
// on the steady clock being when the caller set it.
void CheckCallerStateKept(CheckTally& tally, std::chrono::nanoseconds exec);

}  // namespace guest
