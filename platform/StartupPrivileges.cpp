#include "StartupPrivileges.h"

#include "Capabilities.h"
#include "PortAccess.h"

namespace platform {

void GrantPortThenDropPrivileges(std::uint16_t port) {
    // A refusal is not reported here: each access raises it when the user asks for one.
    RequestPortAccess(port);
    DropPrivilegesForGood();
}

}  // namespace platform
