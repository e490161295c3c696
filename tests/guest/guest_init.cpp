// The init of the emulated PC that the guest test boots: mounts what the program needs, runs
// /guest/program as its only child, and ends QEMU through isa-debug-exit with a status that says
// whether the program succeeded.
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "InGuest.h"
#include "PortAccess.h"

namespace {

// QEMU's isa-debug-exit, as the test configures it: writing code C ends QEMU with status
// (C << 1) | 1. Neither code gives 1, the status of QEMU's own start-up errors.
constexpr std::uint16_t kDebugExitPort = 0xf4;
constexpr std::uint8_t kProgramSucceeded = 0x10;  // QEMU exits 33
constexpr std::uint8_t kProgramFailed = 0x11;     // QEMU exits 35

// /proc first, and only where it is missing, so that the guard can read the command line.
void MountProc() {
    if (access("/proc/cmdline", R_OK) != 0) mount("proc", "/proc", "proc", 0, nullptr);
}

void MountTheRest() {
    mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
    mount("tmpfs", "/tmp", "tmpfs", 0, nullptr);
    mkdir("/tmp/runtime", 0700);
}

bool RunProgram() {
    const pid_t child = fork();
    if (child == 0) {
        char program[] = "/guest/program";
        char* arguments[] = {program, nullptr};
        char* environment[] = {const_cast<char*>("QT_QPA_PLATFORM=offscreen"),
                               const_cast<char*>("XDG_RUNTIME_DIR=/tmp/runtime"),
                               const_cast<char*>("HOME=/tmp"), nullptr};
        execve(program, arguments, environment);
        std::perror("guest init: cannot start /guest/program");
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    if (WIFSIGNALED(status))
        std::printf("guest init: the program died of signal %d\n", WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    const bool succeeded = RunProgram();
    std::fflush(stdout);
    if (platform::RequestPortAccess(kDebugExitPort)) {
        platform::OutPortByte(kDebugExitPort, succeeded ? kProgramSucceeded : kProgramFailed);
    }
    // Reached only if the debug-exit device is missing; the host then sees the wrong status.
    reboot(RB_POWER_OFF);
    return 1;
}
