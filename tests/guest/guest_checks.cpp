// The real port code against QEMU's LPT1, whose data register latches what is written to it,
// run by the init of the emulated PC that the guest test boots. Each action that may touch the
// port is marked on the console, which the host rebuilds from QEMU's trace of the UART, so that
// it can count the port accesses each action made.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/io.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "CheckTally.h"
#include "ChildEnding.h"
#include "CommandChecks.h"
#include "Exception.h"
#include "InGuest.h"
#include "NoPortAccess.h"
#include "PortAccess.h"
#include "StartupPrivileges.h"
#include "TApplication.h"
#include "TraceMarks.h"
#include "Unit1.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;
constexpr std::uint16_t kLpt1Control = 0x37A;

guest::CheckTally tally;

using guest::Marked;
using guest::TraceMark;

void CheckStartUp() {
    tally.Expect(HoldsCapSysRawio(), "the guest program starts with CAP_SYS_RAWIO");
    tally.Expect(portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe") == portaccess::PortRoute::Direct,
                 "start-up takes the direct route");
    tally.Expect(HoldsNoCapability(), "start-up leaves no capability in any set");
    tally.Expect(!portaccess::RequestPortAccess(kLpt1Control),
                 "after start-up the control register is refused");
}

// The grant is the data register alone: a port instruction at the status register, made
// directly rather than through the program's checks, kills the child and reaches no port.
void CheckOtherPortsFault() {
    constexpr std::uint16_t kLpt1Status = 0x379;
    int status = 0;
    pid_t child = -1;
    Marked(tally, TraceMark::NoAccess, [&] {
        child = fork();
        if (child == 0) {
            static_cast<void>(inb(kLpt1Status));
            _exit(0);
        }
        if (child > 0) waitpid(child, &status, 0);
    });
    if (child < 0) {
        tally.Expect(false, std::string("cannot fork: ") + std::strerror(errno));
        return;
    }
    tally.Expect(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV,
                 "a bare inb at 0x379 after start-up ends the child with " +
                     guest::ChildEnding(status) + ", expected signal " + std::to_string(SIGSEGV));
}

// Lets the process make no system call but exit: any other kills it with SIGSYS.
bool ForbidSystemCallsButExit() {
    sock_filter onlyExit[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(onlyExit)), onlyExit};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// How far the child of CheckNoSystemCallPerAccess may go. It may make no system call, so it
// cannot print its own marks: the parent marks each of its actions and then lets it make it,
// through memory that both share and that the child watches without a system call.
enum class ChildStep : int { kWaiting, kMayWrite, kWritten, kMayRead };
static_assert(std::atomic<ChildStep>::is_always_lock_free,
              "a lock would not work between two processes");

std::atomic<ChildStep>* ShareChildStep() {
    void* memory = mmap(nullptr, sizeof(std::atomic<ChildStep>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) std::atomic<ChildStep>(ChildStep::kWaiting);
}

void AwaitInChild(const std::atomic<ChildStep>& step, ChildStep awaited) {
    while (step.load(std::memory_order_acquire) != awaited) __builtin_ia32_pause();
}

// True once the child has reached `awaited`; false if it ended first, its status in `status`.
bool ChildReached(pid_t child, const std::atomic<ChildStep>& step, ChildStep awaited, int& status) {
    while (step.load(std::memory_order_acquire) != awaited) {
        if (waitpid(child, &status, WNOHANG) == child) return false;
        usleep(1000);  // leaves the guest's only CPU to the child
    }
    return true;
}

// Once granted, a write and a read are port instructions alone: a child forbidden every system
// call but exit makes both (it inherits the grant) and lives.
void CheckNoSystemCallPerAccess() {
    constexpr std::uint8_t kWritten = 0x3C;
    enum ChildResult : int { kPassed = 0, kWrongValue = 1, kNoFilter = 2 };
    std::atomic<ChildStep>* step = ShareChildStep();
    const pid_t child = step != nullptr ? fork() : -1;
    if (child == 0) {
        if (!ForbidSystemCallsButExit()) _exit(kNoFilter);
        AwaitInChild(*step, ChildStep::kMayWrite);
        TForm1::WritePortByte(kLpt1Data, kWritten);
        step->store(ChildStep::kWritten, std::memory_order_release);
        AwaitInChild(*step, ChildStep::kMayRead);
        const int read = TForm1::ReadPortByte(kLpt1Data);
        _exit(read == kWritten ? kPassed : kWrongValue);
    }
    if (child < 0) {
        tally.Expect(false, std::string("cannot start the child that may make no system call: ") +
                                std::strerror(errno));
        if (step != nullptr) munmap(step, sizeof *step);
        return;
    }
    int status = 0;
    bool written = false;
    Marked(tally, TraceMark::OneWrite, [&] {
        step->store(ChildStep::kMayWrite, std::memory_order_release);
        written = ChildReached(child, *step, ChildStep::kWritten, status);
    });
    if (written) {
        Marked(tally, TraceMark::OneRead, [&] {
            step->store(ChildStep::kMayRead, std::memory_order_release);
            waitpid(child, &status, 0);
        });
    }
    munmap(step, sizeof *step);
    tally.Expect(WIFEXITED(status) && WEXITSTATUS(status) == kPassed,
                 "WritePortByte and ReadPortByte with every system call forbidden: the child "
                 "ended with " +
                     guest::ChildEnding(status));
}

// Runs last: without a capability the grant can never come back.
void CheckRefusedAccess() {
    portaccess::RevokePortAccess(kLpt1Data);
    guest::CheckEveryClickRefused(tally, 2);
}

void CheckWindow() {
    platform::TApplication application;
    platform::Application->CreateForm(Form1);
    Form1->show();
    tally.Expect(QTest::qWaitForWindowExposed(Form1), "the window opens offscreen");
    guest::CheckClickedCommands(tally);
    guest::CheckRejectedText(tally);
    CheckRefusedAccess();
}

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_checks: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    try {
        CheckStartUp();
        CheckOtherPortsFault();
        guest::CheckRoundTrips(tally);
        CheckNoSystemCallPerAccess();
        CheckWindow();
        guest::Mark(tally, TraceMark::End);
    } catch (const platform::Exception& exception) {
        tally.Expect(false, "unexpected exception: " + exception.Message().toStdString());
    }
    guest::AnnounceMarkedActions();
    return tally.Close();
}
