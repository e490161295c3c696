// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a command under a seccomp supervisor that answers its port grants itself, so that no port
// is ever granted: every ioperm succeeds and every iopl fails, and neither reaches the kernel.
// Writes to RECORD, a line each as it comes: "started PID", the command's process, then each
// call, "ioperm FROM COUNT TURN_ON" or "iopl LEVEL". Ends, with status 0, once the command has
// ended; a command still running after the hang bound is killed.
//
// Run as root: the filter is installed without no_new_privs, so that the command's exec of a file
// with capabilities still gains them, and the command changes to its user itself (setpriv).
// Usage: grant_supervisor RECORD COMMAND [ARGUMENT...]
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "SystemCallWatch.h"

namespace {

void Answer(int listener, const seccomp_notif& call, std::ofstream& record) {
    seccomp_notif_resp answer{};
    answer.id = call.id;
    if (call.data.nr == SYS_ioperm) {
        record << "ioperm " << call.data.args[0] << ' ' << call.data.args[1] << ' '
               << call.data.args[2] << std::endl;
    } else {
        record << "iopl " << call.data.args[0] << std::endl;
        answer.error = -EPERM;
    }
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("Usage: grant_supervisor RECORD COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::ofstream record(argv[1]);
    int channel[2];
    if (!record || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        std::perror("grant_supervisor");
        return 1;
    }
    const pid_t command = fork();
    if (command == 0) {
        const int listener = WatchSystemCallsKeepingFileCapabilities({SYS_ioperm, SYS_iopl});
        if (listener < 0) {
            std::perror("grant_supervisor: seccomp");
            _exit(1);
        }
        SendDescriptor(channel[1], listener);
        close(listener);
        execvp(argv[2], argv + 2);
        std::perror("grant_supervisor: exec");
        _exit(1);
    }
    close(channel[1]);
    const int listener = ReceiveDescriptor(channel[0]);
    close(channel[0]);
    if (listener >= 0) {
        record << "started " << command << std::endl;
        seccomp_notif call{};
        while (ReceiveNextCall(listener, call)) Answer(listener, call, record);
        close(listener);
    }
    // Gone already, unless the hang bound ran out.
    kill(command, SIGKILL);
    waitpid(command, nullptr, 0);
    return listener >= 0 ? 0 : 1;
}
