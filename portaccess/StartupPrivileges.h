// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace portaccess {

// How the program reaches its port, settled once at start.
enum class PortRoute {
    Direct,      // a grant for port instructions
    DeviceFile,  // the port's device file, claimed for the program's life
    None,        // every access is refused
};

// The program's start-up step, run before any library's constructor and before any thread
// exists. While the process may still hold a capability it makes nothing but system calls:
// first it makes the process non-dumpable, then it opens /dev/null on any closed standard
// descriptor, asks for `port` where every folder that
// holds the program (`programLink` leads to it: /proc/self/exe) is root's alone, the file of
// that name is still the running program and CAP_SYS_RAWIO is permitted, with that capability
// alone effective, then gives up every privilege for good and refuses every later exec and new
// process, aborting if it cannot. Only then, unprivileged and only without a grant, it claims the
// parallel port whose base address is `port` through its device file. Last, whatever the route,
// it makes / its working folder, aborting if it cannot. Later accesses to `port` need no
// privilege; any other port is refused.
PortRoute StartUpPortAccess(std::uint16_t port, const char* programLink);

}  // namespace portaccess
