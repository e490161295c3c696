#include "PortAccess.h"

#include <bitset>

#include "Exception.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define LPT1IO_HAS_PORT_INSTRUCTIONS 1
#else
#define LPT1IO_HAS_PORT_INSTRUCTIONS 0
#endif

namespace platform {
namespace {

// Without a grant, a port instruction kills the process, so no access runs before this says yes.
std::bitset<65536> grantedPorts;

// Kept out of line, so that the check left in each access is one test of one bit.
[[gnu::cold, gnu::noinline]] void RequestAccessOrThrow(std::uint16_t port) {
    if (!RequestPortAccess(port)) throw EPrivilege();
}

void RequireAccess(std::uint16_t port) {
    if (!grantedPorts[port]) [[unlikely]]
        RequestAccessOrThrow(port);
}

}  // namespace

#if LPT1IO_HAS_PORT_INSTRUCTIONS

bool RequestPortAccess(std::uint16_t port) {
    if (ioperm(port, 1, 1) != 0) return false;
    grantedPorts.set(port);
    return true;
}

void RevokePortAccess(std::uint16_t port) {
    ioperm(port, 1, 0);
    grantedPorts.reset(port);
}

void OutPortByte(std::uint16_t port, std::uint8_t value) {
    RequireAccess(port);
    outb(value, port);
}

std::uint8_t InPortByte(std::uint16_t port) {
    RequireAccess(port);
    return inb(port);
}

#else  // A processor without port instructions: every access is refused.

bool RequestPortAccess(std::uint16_t) { return false; }

void RevokePortAccess(std::uint16_t port) { grantedPorts.reset(port); }

void OutPortByte(std::uint16_t port, std::uint8_t) { RequireAccess(port); }

std::uint8_t InPortByte(std::uint16_t port) {
    RequireAccess(port);
    return 0;
}

#endif

}  // namespace platform
