// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace portaccess {

// Byte-wide access to x86 I/O ports. Once a port is granted, an access is a single port
// instruction. Without a grant, an access to the data register of a port claimed through its
// device file at start (PortDevice.h) is one request to that device; any other asks for a grant
// first. Both throw EPrivilege, and touch no port, when the system refuses access.
void OutPortByte(std::uint16_t port, std::uint8_t value);
std::uint8_t InPortByte(std::uint16_t port);

// Asks the system for access to one port; false when refused. A grant outlives the capability
// that obtained it, which is what lets the program drop its privileges at start.
bool RequestPortAccess(std::uint16_t port);

// Gives up a port's grant, so that the next access asks afresh.
void RevokePortAccess(std::uint16_t port);

}  // namespace portaccess
