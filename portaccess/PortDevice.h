// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>

namespace portaccess {

// The kernel's parallel-port device file, /dev/parportN: the way to a port's data register where
// the kernel refuses direct access, as under Secure Boot's lockdown. It needs no capability:
// the device belongs to the group lp.

// Opens the device of the parallel port whose base address is `base`, and claims that port for
// the rest of the process's life. Gives up after half a second on a port that another program
// holds: while a claim waits, every other use of the device file on the machine waits too. The
// kernel may keep it longer while another program's claim waits: ppdev holds one lock across a
// waiting claim, and the wait for that lock cannot be interrupted. False, holding nothing, when
// there is no such port, no permission, the port stays busy or its base address has changed by
// the time of the claim. Call it at most once, before any thread exists: it takes SIGALRM and
// the real-time timer while it waits, then gives the caller back its handler, signal mask and
// timer.
bool ClaimPortDevice(std::uint16_t base);

// Whether `port` is the data register of the claimed port.
bool PortDeviceReaches(std::uint16_t port);

// One write or one read of the claimed port's data register, and nothing else; false or empty
// when the kernel refuses it.
bool WritePortDeviceData(std::uint8_t value);
std::optional<std::uint8_t> ReadPortDeviceData();

}  // namespace portaccess
