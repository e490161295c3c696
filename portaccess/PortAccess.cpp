// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PortAccess.h"

#include <bitset>
#include <optional>

#include "Exception.h"
#include "PortDevice.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define LPT1IO_HAS_PORT_INSTRUCTIONS 1
#else
#define LPT1IO_HAS_PORT_INSTRUCTIONS 0
#endif

namespace portaccess {
namespace {

// Without a grant, a port instruction kills the process, so no access runs before this says yes.
std::bitset<65536> grantedPorts;

#if LPT1IO_HAS_PORT_INSTRUCTIONS
void Out(std::uint16_t port, std::uint8_t value) { outb(value, port); }
std::uint8_t In(std::uint16_t port) { return inb(port); }
#else  // A processor without port instructions, where no port is ever granted.
void Out(std::uint16_t, std::uint8_t) {}
std::uint8_t In(std::uint16_t) { return 0; }
#endif

// Kept out of line, so that what a granted access adds to its instruction is one test of one
// bit. Without a grant, the port's device file is the way, if the program holds one; else the
// port is asked for afresh.
[[gnu::cold, gnu::noinline]] void OutWithoutGrant(std::uint16_t port, std::uint8_t value) {
    if (PortDeviceReaches(port)) {
        if (!WritePortDeviceData(value)) throw platform::EPrivilege();
        return;
    }
    if (!RequestPortAccess(port)) throw platform::EPrivilege();
    Out(port, value);
}

[[gnu::cold, gnu::noinline]] std::uint8_t InWithoutGrant(std::uint16_t port) {
    if (PortDeviceReaches(port)) {
        const std::optional<std::uint8_t> value = ReadPortDeviceData();
        if (!value) throw platform::EPrivilege();
        return *value;
    }
    if (!RequestPortAccess(port)) throw platform::EPrivilege();
    return In(port);
}

}  // namespace

bool RequestPortAccess([[maybe_unused]] std::uint16_t port) {
#if LPT1IO_HAS_PORT_INSTRUCTIONS
    if (ioperm(port, 1, 1) != 0) return false;
    grantedPorts.set(port);
    return true;
#else
    return false;
#endif
}

void RevokePortAccess(std::uint16_t port) {
#if LPT1IO_HAS_PORT_INSTRUCTIONS
    ioperm(port, 1, 0);
#endif
    grantedPorts.reset(port);
}

void OutPortByte(std::uint16_t port, std::uint8_t value) {
    if (!grantedPorts[port]) [[unlikely]]
        return OutWithoutGrant(port, value);
    Out(port, value);
}

std::uint8_t InPortByte(std::uint16_t port) {
    if (!grantedPorts[port]) [[unlikely]]
        return InWithoutGrant(port);
    return In(port);
}

}  // namespace portaccess
