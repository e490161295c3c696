#include "StartupPrivileges.h"

#include "Capabilities.h"
#include "ExecAndForkRefusal.h"
#include "PortAccess.h"
#include "PortDevice.h"
#include "ProgramFolders.h"
#include "StandardDescriptors.h"

namespace portaccess {

PortRoute StartUpPortAccess(std::uint16_t port, const char* programLink) {
    OpenClosedStandardDescriptors();
    // A refusal is not reported here: each access raises it when the user asks for one.
    const bool granted =
        ProgramFoldersAreRootOnly(programLink) && RaisePortCapability() && RequestPortAccess(port);
    DropPrivilegesForGood();
    RefuseExecAndForkForGood();
    if (granted) return PortRoute::Direct;
    return ClaimPortDevice(port) ? PortRoute::DeviceFile : PortRoute::None;
}

}  // namespace portaccess
