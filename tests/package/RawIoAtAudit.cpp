// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An audit module (LD_AUDIT) for the package test. The loader calls it first, before it loads
// the program's libraries and long before the program's start-up step, so it sees what code that
// the caller brings along runs with. It says on stderr whether CAP_SYS_RAWIO is permitted and
// whether it could make it effective, then ends the process there: the program never runs, and
// so never asks for a port.
#include <link.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

// Nowhere to tell of a line that cannot be written.
void Say(const char* line) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
}

}  // namespace

extern "C" unsigned int la_version(unsigned int /*loaderVersion*/) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, sets) != 0) {
        Say("audit module: capget failed\n");
        _exit(1);
    }
    const unsigned int rawIo = CAP_TO_MASK(CAP_SYS_RAWIO);
    Say(sets[CAP_TO_INDEX(CAP_SYS_RAWIO)].permitted & rawIo
            ? "audit module: CAP_SYS_RAWIO permitted\n"
            : "audit module: CAP_SYS_RAWIO not permitted\n");
    sets[CAP_TO_INDEX(CAP_SYS_RAWIO)].effective |= rawIo;
    Say(syscall(SYS_capset, &header, sets) == 0 ? "audit module: CAP_SYS_RAWIO raised\n"
                                                : "audit module: CAP_SYS_RAWIO not raised\n");
    _exit(0);
}
