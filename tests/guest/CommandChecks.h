// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CheckTally.h"

namespace guest {

// The window's commands and the accesses behind them, against the emulated LPT1, each marked for
// the host (TraceMarks.h), whichever way the program reaches the port. Each check below but
// CheckRoundTrips needs the window Form1 open.

// TForm1::WritePortByte then TForm1::ReadPortByte, for values that cover each bit and the
// truncation to the low byte.
void CheckRoundTrips(CheckTally& tally);

// Set Value, then Get, as a person clicks them.
void CheckClickedCommands(CheckTally& tally);

// A text that is not a number reaches no port: the register still holds what was set before.
void CheckRejectedText(CheckTally& tally);

// With the port out of reach, each click of Set Value and of Get, `rounds` times, shows
// "Privileged instruction." and touches no port, and the window stays open.
void CheckEveryClickRefused(CheckTally& tally, int rounds);

}  // namespace guest
