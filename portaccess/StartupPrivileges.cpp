// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StartupPrivileges.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Capabilities.h"
#include "ExecAndForkRefusal.h"
#include "PortAccess.h"
#include "PortDevice.h"
#include "ProgramFolders.h"
#include "ProgramPath.h"
#include "RunningProgram.h"
#include "StandardDescriptors.h"

namespace portaccess {

PortRoute StartUpPortAccess(std::uint16_t port, const char* programLink) {
    // First of all: while the process is dumpable, another process of the user may attach to it
    // and take over whatever it holds or is about to be granted.
    MakeNonDumpable();
    OpenClosedStandardDescriptors();
    // A refusal is not reported here: each access raises it when the user asks for one.
    ProgramPath program{};
    const bool granted = ReadProgramPath(programLink, program) &&
                         ProgramFoldersAreRootOnly(program) &&
                         NamesTheRunningProgram(programLink, program) && RaisePortCapability() &&
                         RequestPortAccess(port);
    DropPrivilegesForGood();
    RefuseExecAndForkForGood();
    const PortRoute route = granted                 ? PortRoute::Direct
                            : ClaimPortDevice(port) ? PortRoute::DeviceFile
                                                    : PortRoute::None;
    // Qt takes plugins and qt.conf from the working folder where it finds no folder of the
    // program's, as once an upgrade has replaced its file: the caller's folder is left for
    // root's, on every route. After the drop, since it needs no privilege.
    if (chdir("/") != 0) {
        std::perror("lpt1io: cannot change to /");
        std::abort();
    }
    return route;
}

}  // namespace portaccess
