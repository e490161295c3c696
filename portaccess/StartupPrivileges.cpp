#include "StartupPrivileges.h"

#include "Capabilities.h"
#include "ExecRefusal.h"
#include "PortAccess.h"
#include "PortDevice.h"
#include "StandardDescriptors.h"

namespace portaccess {

PortRoute StartUpPortAccess(std::uint16_t port) {
    OpenClosedStandardDescriptors();
    // A refusal is not reported here: each access raises it when the user asks for one.
    const bool granted = RequestPortAccess(port);
    DropPrivilegesForGood();
    RefuseExecForGood();
    if (granted) return PortRoute::Direct;
    return ClaimPortDevice(port) ? PortRoute::DeviceFile : PortRoute::None;
}

}  // namespace portaccess
