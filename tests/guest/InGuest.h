// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace guest {

// True only inside the emulated PC that the guest test boots: its kernel command line carries
// the word "lpt1io.guest", which no real machine's does. Every guest program asks this before
// it touches a port, so that running one on the host by mistake does nothing. It uses the C
// library alone, so that it may run before any library is initialised.
bool RunningInTestGuest();

}  // namespace guest
