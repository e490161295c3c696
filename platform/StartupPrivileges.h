#pragma once

#include <cstdint>

namespace platform {

// The first step of start-up, while the process is still single-threaded: obtain access to
// `port` if the process may, then give up every capability. Later accesses to `port` need no
// privilege; any other port is refused.
void GrantPortThenDropPrivileges(std::uint16_t port);

}  // namespace platform
