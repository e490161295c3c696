// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The init of the emulated PC that the guest tests boot: mounts what the program needs, loads
// the parallel-port drivers, runs /guest/program as its only child, and powers the PC off.
// The host reads the verdict from the console alone: its last line must be the program's
// closing line, so whatever goes wrong here ends with a line that says so.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "InGuest.h"

namespace {

// In the order of their dependencies: parport_pc and ppdev both use parport.
constexpr const char* kPortDrivers[] = {"parport", "parport_pc", "ppdev"};

// /proc first, and only where it is missing, so that the guard can read the command line.
void MountProc() {
    if (access("/proc/cmdline", R_OK) != 0) mount("proc", "/proc", "proc", 0, nullptr);
}

void MountTheRest() {
    mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
    mount("tmpfs", "/tmp", "tmpfs", 0, nullptr);
    mkdir("/tmp/runtime", 0700);
}

// The guest has no modprobe: the kernel takes each module file as it is.
bool LoadDriver(const char* name) {
    const std::string path = std::string("/guest/modules/") + name + ".ko";
    const int module = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool loaded = module >= 0 && syscall(SYS_finit_module, module, "", 0) == 0;
    const int error = errno;
    if (module >= 0) close(module);
    if (loaded) {
        std::printf("guest init: loaded %s\n", path.c_str());
    } else {
        std::printf("guest init: FAILED to load %s: %s\n", path.c_str(), std::strerror(error));
    }
    return loaded;
}

bool LoadPortDrivers() {
    for (const char* name : kPortDrivers) {
        if (!LoadDriver(name)) return false;
    }
    return true;
}

// Where the driver found LPT1, "888\t0" when it took the emulated port: shown for when the
// program's checks fail, tab written as \t.
void ShowParportBase() {
    std::ifstream file("/proc/sys/dev/parport/parport0/base-addr");
    if (!file) {
        std::puts("guest init: no /proc/sys/dev/parport/parport0/base-addr");
        return;
    }
    std::string shown;
    for (auto it = std::istreambuf_iterator<char>(file); it != std::istreambuf_iterator<char>();
         ++it) {
        if (*it == '\t')
            shown += "\\t";
        else if (*it != '\n')
            shown += *it;
    }
    std::printf("guest init: parport0 base-addr \"%s\"\n", shown.c_str());
}

// Which kernel the guest booted, for the verdict's reader: the release and Debian's version.
void ShowKernel() {
    utsname kernel{};
    if (uname(&kernel) == 0) {
        std::printf("guest init: kernel %s %s\n", kernel.release, kernel.version);
    } else {
        std::printf("guest init: uname failed: %s\n", std::strerror(errno));
    }
}

// Runs the program to its end, and says how it ended unless it succeeded.
void RunProgram() {
    std::fflush(stdout);  // the child must not print what is buffered here a second time
    const pid_t child = fork();
    if (child == 0) {
        char program[] = "/guest/program";
        char* arguments[] = {program, nullptr};
        char* environment[] = {const_cast<char*>("QT_QPA_PLATFORM=offscreen"),
                               const_cast<char*>("XDG_RUNTIME_DIR=/tmp/runtime"),
                               const_cast<char*>("HOME=/tmp"), nullptr};
        execve(program, arguments, environment);
        std::printf("guest init: cannot start /guest/program: %s\n", std::strerror(errno));
        std::fflush(stdout);
        _exit(127);
    }
    if (child < 0) {
        std::printf("guest init: cannot fork: %s\n", std::strerror(errno));
        return;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::printf("guest init: lost the program: %s\n", std::strerror(errno));
    } else if (WIFSIGNALED(status)) {
        std::printf("guest init: the program died of signal %d\n", WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
        std::printf("guest init: the program exited with status %d\n", WEXITSTATUS(status));
    }
}

}  // namespace

int main() {
    // Only the kernel starts a process as PID 1; anywhere else this does nothing at all.
    if (getpid() != 1) {
        std::fputs("lpt_guest_init: not the init of the test guest; doing nothing\n", stderr);
        return 2;
    }
    MountProc();
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_init: not the test guest; doing nothing\n", stderr);
        return 2;
    }
    MountTheRest();
    ShowKernel();
    if (LoadPortDrivers()) {
        ShowParportBase();
        RunProgram();
    } else {
        std::puts("guest init: the program was not run");
    }
    // Power-off does not wait for the console: what the UART has not sent yet would be lost.
    std::fflush(stdout);
    tcdrain(STDOUT_FILENO);
    reboot(RB_POWER_OFF);
    std::printf("guest init: cannot power off: %s\n", std::strerror(errno));
    std::fflush(stdout);
    tcdrain(STDOUT_FILENO);
    // The kernel panics once init ends, and QEMU's -no-reboot then ends QEMU.
    return 1;
}
