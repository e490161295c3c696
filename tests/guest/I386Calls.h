// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CheckTally.h"

namespace guest {

// Whether the guest's kernel answers i386 system calls, int 0x80, at all: where it does not, the
// call is a fault. It asks in a child, so it must run before the start-up, after which no process
// forks.
bool KernelAnswersI386Calls();

// After the start-up, through int 0x80 from this 64-bit process: execve, execveat, fork, vfork
// and a clone without CLONE_THREAD are refused with EPERM and clone3 with ENOSYS, while a clone
// that starts a thread still reaches the kernel. `answered` is what KernelAnswersI386Calls said.
void CheckI386CallsRefused(CheckTally& tally, bool answered);

}  // namespace guest
