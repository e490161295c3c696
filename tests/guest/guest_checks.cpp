// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real port code against QEMU's LPT1, whose data register latches what is written to it,
// run by the init of the emulated PC that the guest test boots. Each action that may touch the
// port is marked on the console, which the host rebuilds from QEMU's trace of the UART, so that
// it can count the port accesses each action made.
#include <fcntl.h>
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
#include <csetjmp>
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
#include "HangBound.h"
#include "I386Calls.h"
#include "InGuest.h"
#include "NoPortAccess.h"
#include "PortAccess.h"
#include "Processes.h"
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
    tally.Expect(
        portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe") == portaccess::PortRoute::Direct,
        "start-up takes the direct route");
    tally.Expect(HoldsNoCapability(), "start-up leaves no capability in any set");
    tally.Expect(!portaccess::RequestPortAccess(kLpt1Control),
                 "after start-up the control register is refused");
    guest::CheckForkRefused(tally);
}

// A user other than root, whom the program's file gives CAP_SYS_RAWIO permitted but not in
// effect: the start-up raises it for the grant, which the kernel gives, and keeps no capability.
void CheckStartUpWithTheCapabilityPermittedOnly() {
    constexpr uid_t kUser = 1000;
    const pid_t child = fork();
    if (child == 0) {
        if (!BecomeUserWithCapSysRawioPermitted(kUser)) _exit(2);
        const portaccess::PortRoute route =
            portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
        _exit(route == portaccess::PortRoute::Direct && HoldsNoCapability() ? 0 : 1);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    tally.Expect(waited && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 "as uid 1000 with CAP_SYS_RAWIO permitted only, start-up takes the direct route "
                 "and keeps no capability: the child ended with " +
                     (waited ? guest::ChildEnding(status) : std::string("no child")));
}

// Where a port instruction at the status register faulted: the jump back, and the signal's
// code, which is SI_KERNEL for the protection fault of a port outside the grant.
sigjmp_buf afterFault;
volatile sig_atomic_t faultCode = 0;

void OnFault(int, siginfo_t* info, void*) {
    faultCode = info->si_code;
    siglongjmp(afterFault, 1);
}

// The grant is the data register alone: a port instruction at the status register, made
// directly rather than through the program's checks, faults in this process and reaches no port.
// No process forks after the start-up, so the fault is caught here.
void CheckOtherPortsFault() {
    constexpr std::uint16_t kLpt1Status = 0x379;
    struct sigaction onFault = {}, previous = {};
    onFault.sa_sigaction = OnFault;
    onFault.sa_flags = SA_SIGINFO;
    sigemptyset(&onFault.sa_mask);
    sigaction(SIGSEGV, &onFault, &previous);
    bool faulted = false;
    faultCode = 0;
    Marked(tally, TraceMark::NoAccess, [&] {
        if (sigsetjmp(afterFault, 1) == 0) {
            static_cast<void>(inb(kLpt1Status));
        } else {
            faulted = true;
        }
    });
    sigaction(SIGSEGV, &previous, nullptr);
    tally.Expect(faulted && faultCode == SI_KERNEL,
                 "a bare inb at 0x379 after start-up faults with SIGSEGV, code " +
                     std::to_string(faulted ? static_cast<int>(faultCode) : -1) + ", expected " +
                     std::to_string(SI_KERNEL));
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
enum class ChildStep : int { kWaiting, kReady, kMayWrite, kWritten, kMayRead };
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

// The child of CheckNoSystemCallPerAccess, forked before the start-up, after which no process
// forks: it takes the grant with the start-up of its own once `go` says so.
struct NoSystemCallChild {
    pid_t pid = -1;
    int go = -1;
    std::atomic<ChildStep>* step = nullptr;
};

enum ChildResult : int { kPassed = 0, kWrongValue = 1, kNoFilter = 2, kNoGrant = 3, kNotLetGo = 4 };
constexpr std::uint8_t kWrittenByChild = 0x3C;

NoSystemCallChild ForkNoSystemCallChild() {
    NoSystemCallChild child;
    int go[2];
    child.step = ShareChildStep();
    if (child.step == nullptr || pipe2(go, O_CLOEXEC) != 0) return child;
    std::fflush(stdout);  // the child must not print what is buffered here a second time
    child.pid = fork();
    if (child.pid == 0) {
        close(go[1]);
        char word = 0;
        if (read(go[0], &word, 1) != 1) _exit(kNotLetGo);
        if (portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe") !=
            portaccess::PortRoute::Direct)
            _exit(kNoGrant);
        if (!ForbidSystemCallsButExit()) _exit(kNoFilter);
        child.step->store(ChildStep::kReady, std::memory_order_release);
        AwaitInChild(*child.step, ChildStep::kMayWrite);
        TForm1::WritePortByte(kLpt1Data, kWrittenByChild);
        child.step->store(ChildStep::kWritten, std::memory_order_release);
        AwaitInChild(*child.step, ChildStep::kMayRead);
        const int read = TForm1::ReadPortByte(kLpt1Data);
        _exit(read == kWrittenByChild ? kPassed : kWrongValue);
    }
    close(go[0]);
    child.go = go[1];
    return child;
}

// Once granted, a write and a read are port instructions alone: a child forbidden every system
// call but exit after its start-up makes both and lives.
void CheckNoSystemCallPerAccess(const NoSystemCallChild& child) {
    if (child.pid < 0) {
        tally.Expect(false, std::string("cannot start the child that may make no system call: ") +
                                std::strerror(errno));
        if (child.step != nullptr) munmap(child.step, sizeof *child.step);
        return;
    }
    int status = 0;
    bool reaped = false;  // the child has ended, and `status` says how
    // The child's start-up touches no port.
    Marked(tally, TraceMark::NoAccess, [&] {
        constexpr char kGo = 'G';
        const bool letGo = write(child.go, &kGo, 1) == 1;
        close(child.go);  // a child that was not let go reads the pipe's end and exits
        if (letGo) reaped = !ChildReached(child.pid, *child.step, ChildStep::kReady, status);
    });
    const bool ready = child.step->load(std::memory_order_acquire) == ChildStep::kReady;
    if (!reaped && ready) {
        Marked(tally, TraceMark::OneWrite, [&] {
            child.step->store(ChildStep::kMayWrite, std::memory_order_release);
            reaped = !ChildReached(child.pid, *child.step, ChildStep::kWritten, status);
        });
    }
    if (!reaped && ready) {
        Marked(tally, TraceMark::OneRead, [&] {
            child.step->store(ChildStep::kMayRead, std::memory_order_release);
            reaped = waitpid(child.pid, &status, 0) == child.pid;
        });
    }
    if (!reaped) waitpid(child.pid, &status, 0);
    munmap(child.step, sizeof *child.step);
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
    tally.Expect(QTest::qWaitForWindowExposed(Form1, kHangBoundMilliseconds),
                 "the window opens offscreen");
    guest::CheckClickedCommands(tally);
    guest::CheckRejectedText(tally);
    CheckRefusedAccess();
}

// Once the window has closed, nothing the program started is left, nor a claim of the port.
void CheckNothingLeft() {
    const std::string claimant = guest::PortClaimant(0);
    tally.Expect(claimant == "none",
                 "once the window has closed, LPT1's claimant is \"" + claimant + "\": nobody");
    const std::string others = guest::OtherProcesses(getpid());
    tally.Expect(others.empty(),
                 "once the window has closed, no process is left but init and "
                 "this one: " +
                     (others.empty() ? std::string("none") : others));
}

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_checks: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    try {
        // What forks does so before the start-up.
        const bool answersI386 = guest::KernelAnswersI386Calls();
        const NoSystemCallChild noSystemCall = ForkNoSystemCallChild();
        CheckStartUpWithTheCapabilityPermittedOnly();
        CheckStartUp();
        guest::CheckI386CallsRefused(tally, answersI386);
        CheckOtherPortsFault();
        guest::CheckRoundTrips(tally);
        CheckNoSystemCallPerAccess(noSystemCall);
        CheckWindow();
        CheckNothingLeft();
        guest::Mark(tally, TraceMark::End);
    } catch (const platform::Exception& exception) {
        tally.Expect(false, "unexpected exception: " + exception.Message().toStdString());
    }
    guest::AnnounceMarkedActions();
    return tally.Close();
}
