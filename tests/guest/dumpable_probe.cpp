// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Started by lpt_guest_attack as the program is, with the program's file capability, and with no
// start-up of its own: says how the kernel left the process at exec, through its exit status,
// bit 0 set if it is dumpable, bit 1 if CAP_SYS_RAWIO is permitted. It reads no port, so it
// needs no guard.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    const bool rawIoPermitted =
        syscall(SYS_capget, &header, sets) == 0 &&
        (sets[CAP_SYS_RAWIO / 32].permitted & (1U << (CAP_SYS_RAWIO % 32))) != 0;
    return (dumpable == 1 ? 1 : 0) | (rawIoPermitted ? 2 : 0);
}
