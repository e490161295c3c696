// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <string>

#include "CheckTally.h"

namespace guest {

// The guest's processes but init and `self`, kernel threads left out, each as "PID (NAME)",
// separated by ", ": empty when there is none.
std::string OtherProcesses(pid_t self);

// After the start-up no process forks: fork fails with EPERM. A child the kernel made after all
// ends at once.
void CheckForkRefused(CheckTally& tally);

// Who has claimed parallel port parportN, as the kernel says in its devices/active: "none" or
// the claimant's name.
std::string PortClaimant(int number);

}  // namespace guest
