// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Capabilities.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace portaccess {

void MakeNonDumpable() {
    if (syscall(SYS_prctl, PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        std::perror("lpt1io: cannot make the process non-dumpable");
        std::abort();
    }
}

bool RaisePortCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct rawIoAlone[_LINUX_CAPABILITY_U32S_3]{};
    constexpr unsigned kRawIo = 1U << (CAP_SYS_RAWIO % 32);
    rawIoAlone[CAP_SYS_RAWIO / 32].effective = kRawIo;
    rawIoAlone[CAP_SYS_RAWIO / 32].permitted = kRawIo;
    return syscall(SYS_capset, &header, rawIoAlone) == 0;
}

void DropPrivilegesForGood() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    const bool dropped =
        syscall(SYS_capset, &header, none) == 0 &&
        syscall(SYS_prctl, PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 &&
        syscall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (!dropped) {
        std::perror("lpt1io: cannot drop privileges");
        std::abort();
    }
}

}  // namespace portaccess
