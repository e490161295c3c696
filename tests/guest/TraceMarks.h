// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "CheckTally.h"

namespace guest {

// What the host must find in QEMU's trace for the action that follows a mark, up to the next
// mark of any guest program. A new kind of mark is one more name here and one more entry in the
// table of check_trace.awk.
enum class TraceMark {
    OneWrite,  // one write of the data register
    OneRead,   // one read of the data register
    NoAccess,  // no access to LPT1
    Claim,     // a port claim: writes of the control register that keep its bits 0-3, only
    Exit,      // a program's exit: no access to LPT1
    End,       // ends the last action
};

// Prints the mark line on the console, stdout, and returns only once the UART has sent it:
// write() leaves the text in the tty's buffer, from which the UART's interrupts take it later,
// and a mark that went out after the action would land on the wrong side of its accesses.
// Every mark but End counts as one action.
void Mark(CheckTally& tally, TraceMark mark);

// Runs `action` after marking what it must do to the port.
void Marked(CheckTally& tally, TraceMark expected, const std::function<void()>& action);

// Prints "trace marks: N actions", N the actions this program marked: the host adds up what
// each program says and compares the sum with the trace.
void AnnounceMarkedActions();

}  // namespace guest
