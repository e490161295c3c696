#pragma once

#include <cstdint>

namespace platform {

// The program's only privileged step, run before any library is initialised and before any
// thread exists: obtain access to `port` if the process may, then give up every privilege for
// good. Later accesses to `port` need no privilege; any other port is refused. Uses nothing but
// system calls. Aborts if the privileges cannot be given up.
void GrantPortThenDropPrivileges(std::uint16_t port);

}  // namespace platform
