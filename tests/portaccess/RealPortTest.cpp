// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real port access on this machine, always in a child process that cannot reach the
// hardware: a port instruction must never run here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <thread>

#include "Exception.h"
#include "I386SystemCall.h"
#include "NoPortAccess.h"
#include "PortAccess.h"
#include "StartupPrivileges.h"
#include "Unit1.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;

// Child exit codes; anything else is a crash or an unexpected path.
enum ChildResult : int { kPassed = 0, kFailed = 1, kStillPrivileged = 2 };

// Runs `check` in a forked child and returns how the child ended.
int RunInChild(const std::function<ChildResult()>& check) {
    const pid_t child = fork();
    if (child == 0) _exit(check());
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

bool RaisesPrivilegedInstruction(const std::function<void()>& access) {
    try {
        access();
    } catch (const platform::EPrivilege& error) {
        return error.Message() == QStringLiteral("Privileged instruction");
    }
    return false;
}

TEST(RealPort, RefusedWriteAndReadRaisePrivilegedInstructionAndTheProcessLives) {
    const int result = RunInChild([] {
        if (!LoseAllPortAccess()) return kStillPrivileged;
        // Each access asks afresh, so a second attempt is refused the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!RaisesPrivilegedInstruction([] { TForm1::WritePortByte(kLpt1Data, 0x55); }) ||
                !RaisesPrivilegedInstruction([] { TForm1::ReadPortByte(kLpt1Data); })) {
                return kFailed;
            }
        }
        return kPassed;
    });
    EXPECT_EQ(result, kPassed);
}

// Whether no later exec can give a capability back, not even to root.
bool NoNewPrivilegesForGood() { return prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1; }

// Whether no program starts from this process: the exec fails with EPERM. Were it started,
// the program would end the child with status 1, a failed check.
bool ExecIsRefused() {
    execl("/bin/false", "false", static_cast<char*>(nullptr));
    return errno == EPERM;
}

TEST(RealPort, StartUpDropsEveryPrivilegeForGoodWhenTheGrantSucceedsOrFails) {
    const struct {
        const char* name;
        bool mayGrant;
    } cases[] = {{"with CAP_SYS_RAWIO", true}, {"without it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool mayGrant = c.mayGrant;
        const int result = RunInChild([mayGrant] {
            if (!mayGrant && !LoseAllPortAccess()) return kStillPrivileged;
            portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
            // Any other port is now refused at the grant itself, before any instruction.
            return HoldsNoCapability() && !portaccess::RequestPortAccess(kLpt1Data + 1) &&
                           NoNewPrivilegesForGood() && ExecIsRefused()
                       ? kPassed
                       : kFailed;
        });
        EXPECT_EQ(result, kPassed);
    }
}

// Makes one system call fail with EPERM from now on.
bool RefuseSystemCall(long number) {
    sock_filter refuse[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(refuse)), refuse};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

TEST(RealPort, StartUpAbortsWhenThePrivilegesCannotBeDroppedOrExecRefused) {
    const struct {
        const char* name;
        long refused;
    } cases[] = {{"capset", SYS_capset}, {"prctl", SYS_prctl}, {"seccomp", SYS_seccomp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long refused = c.refused;
        const int result = RunInChild([refused] {
            if (!LoseAllPortAccess() || !RefuseSystemCall(refused)) return kStillPrivileged;
            portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
            return kFailed;  // carried on privileged
        });
        EXPECT_EQ(result, 128 + SIGABRT);
    }
}

// The arguments of an exec where every ABI can read them: below 4 GiB, as i386's and x32's
// pointers are 32 bits wide. The program, were it started, would end the child with status 1.
struct LowExecArguments {
    char path[16] = "/bin/false";
    std::uint32_t argv[2] = {};
    std::uint32_t envp[1] = {};
};

LowExecArguments* MapLowExecArguments() {
    void* page = mmap(nullptr, sizeof(LowExecArguments), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    auto* arguments = new (page) LowExecArguments;
    arguments->argv[0] =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(arguments->path));
    return arguments;
}

// Whether this kernel answers i386 system calls at all: where it does not, int 0x80 is a fault.
bool KernelHasI386SystemCalls() {
    const int result = RunInChild([] {
        // The fault ends the child silently, not through a sanitizer's handler.
        struct sigaction plainEnd = {};
        plainEnd.sa_handler = SIG_DFL;
        sigaction(SIGSEGV, &plainEnd, nullptr);
        return I386SystemCall(20 /* getpid */, 0, 0, 0, 0, 0) == getpid() ? kPassed : kFailed;
    });
    return result == kPassed;
}

constexpr long kX32Bit = 0x40000000;

enum class Call {
    Execve,
    Execveat,
    Fork,
    Vfork,
    Clone,
    CloneVm,
    CloneSharingSignalHandlers,
    Clone3,
    X32Execve,
    X32Execveat,
    X32Fork,
    X32Vfork,
    X32Clone,
    X32Clone3,
    I386Execve,
    I386Execveat,
    I386Fork,
    I386Vfork,
    I386Clone,
    I386CloneOfAThread,
};

// A new process as fork makes it, and one that shares the caller's memory until it ends, as
// posix_spawn and LeakSanitizer's tracer make it.
constexpr long kForkFlags = SIGCHLD;
constexpr long kSharedMemoryFlags = CLONE_VM | CLONE_VFORK | SIGCHLD;
// Shared signal handlers make a separate process still, unless CLONE_THREAD comes with them.
constexpr long kSharedSignalHandlersFlags = CLONE_VM | CLONE_SIGHAND | CLONE_VFORK | SIGCHLD;
// A thread as a thread library starts it, made invalid by CLONE_NEWNS, which the kernel refuses
// with CLONE_FS before it makes anything: EINVAL says that the call reached the kernel.
constexpr long kInvalidThreadFlags =
    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM | CLONE_NEWNS;

// The i386 numbers, from the kernel's arch/x86/entry/syscalls/syscall_32.tbl.
constexpr long kI386Fork = 2, kI386Clone = 120, kI386Vfork = 190;

// A process that a call started anyway ends at once, and the call's result is then its pid.
long EndAnyNewProcess(long result) {
    if (result == 0) _exit(kFailed);
    return result;
}

// -errno of a clone, or the pid of the process that it started anyway. That process shares the
// caller's memory: it runs on a stack of its own and ends at once, so that what the caller reads
// is the call's own result, whatever the child did.
long CloneSharingMemory(long flags) {
    constexpr std::size_t kStackSize = 64 * 1024;
    void* stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return -ENOMEM;
    const auto endAtOnce = [](void*) -> int { _exit(kFailed); };
    // CLONE_VFORK keeps the caller waiting until the child has ended and left the stack.
    const int result =
        clone(endAtOnce, static_cast<char*>(stack) + kStackSize, static_cast<int>(flags), nullptr);
    const long answer = result == -1 ? -errno : result;
    munmap(stack, kStackSize);
    return answer;
}

// -errno of the call, or the pid of a process that it started anyway; a program that it started
// ends the child with status 1.
long TryCall(Call call, const LowExecArguments& low) {
    const auto path = reinterpret_cast<std::uintptr_t>(low.path);
    const auto argv = reinterpret_cast<std::uintptr_t>(low.argv);
    const auto envp = reinterpret_cast<std::uintptr_t>(low.envp);
    char* const arguments[] = {const_cast<char*>(low.path), nullptr};
    char* const environment[] = {nullptr};
    clone_args forkLike{};
    forkLike.exit_signal = SIGCHLD;
    long result = 0;
    switch (call) {
        case Call::Execve:
            result = execve(low.path, arguments, environment);
            break;
        case Call::Execveat:
            result = syscall(SYS_execveat, AT_FDCWD, low.path, arguments, environment, 0);
            break;
        case Call::Fork:
            result = syscall(SYS_fork);
            break;
        case Call::Vfork:
            result = syscall(SYS_vfork);
            break;
        case Call::Clone:
            result = syscall(SYS_clone, kForkFlags, 0, 0, 0, 0);
            break;
        case Call::CloneVm:
            return CloneSharingMemory(kSharedMemoryFlags);
        case Call::CloneSharingSignalHandlers:
            return CloneSharingMemory(kSharedSignalHandlersFlags);
        case Call::Clone3:
            result = syscall(SYS_clone3, &forkLike, sizeof forkLike);
            break;
        case Call::X32Execve:
            result = syscall(kX32Bit | 520, path, argv, envp);
            break;
        case Call::X32Execveat:
            result = syscall(kX32Bit | 545, AT_FDCWD, path, argv, envp, 0);
            break;
        case Call::X32Fork:
            result = syscall(kX32Bit | SYS_fork);
            break;
        case Call::X32Vfork:
            result = syscall(kX32Bit | SYS_vfork);
            break;
        case Call::X32Clone:
            result = syscall(kX32Bit | SYS_clone, kForkFlags, 0, 0, 0, 0);
            break;
        case Call::X32Clone3:
            result = syscall(kX32Bit | SYS_clone3, &forkLike, sizeof forkLike);
            break;
        case Call::I386Execve:
            return I386SystemCall(11, static_cast<long>(path), static_cast<long>(argv),
                                  static_cast<long>(envp), 0, 0);
        case Call::I386Execveat:
            return I386SystemCall(358, AT_FDCWD, static_cast<long>(path), static_cast<long>(argv),
                                  static_cast<long>(envp), 0);
        case Call::I386Fork:
            return EndAnyNewProcess(I386SystemCall(kI386Fork));
        case Call::I386Vfork:
            return EndAnyNewProcess(I386SystemCall(kI386Vfork));
        case Call::I386Clone:
            return EndAnyNewProcess(I386SystemCall(kI386Clone, kForkFlags));
        case Call::I386CloneOfAThread:
            return EndAnyNewProcess(I386SystemCall(kI386Clone, kInvalidThreadFlags));
    }
    return EndAnyNewProcess(result == -1 ? -errno : result);
}

struct NewProgramOrProcessCase {
    const char* name;
    Call call;
    long expected;  // -errno
    bool i386 = false;
};

void PrintTo(const NewProgramOrProcessCase& c, std::ostream* out) { *out << c.name; }

class StartUpRefusesNewProgramsAndProcesses
    : public testing::TestWithParam<NewProgramOrProcessCase> {};

// After the start-up step no program and no other process starts, through any ABI, from the
// process or from a thread of it, so nothing outlives it with the port; and threads still start,
// although the C library tries clone3 for them first.
TEST_P(StartUpRefusesNewProgramsAndProcesses, FromTheProcessAndAThread) {
    const NewProgramOrProcessCase& c = GetParam();
    if (c.i386 && !KernelHasI386SystemCalls()) GTEST_SKIP() << "this kernel has no i386 calls";
    const Call call = c.call;
    const long expected = c.expected;
    const int result = RunInChild([call, expected] {
        const LowExecArguments* low = MapLowExecArguments();
        if (low == nullptr) return kFailed;
        if (!LoseAllPortAccess()) return kStillPrivileged;
        portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
        if (TryCall(call, *low) != expected) return kFailed;
        long fromThread = 0;
        std::thread([&] { fromThread = TryCall(call, *low); }).join();
        return fromThread == expected ? kPassed : kFailed;
    });
    EXPECT_EQ(result, kPassed);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StartUpRefusesNewProgramsAndProcesses,
    testing::Values(NewProgramOrProcessCase{"Execve", Call::Execve, -EPERM},
                    NewProgramOrProcessCase{"Execveat", Call::Execveat, -EPERM},
                    NewProgramOrProcessCase{"Fork", Call::Fork, -EPERM},
                    NewProgramOrProcessCase{"Vfork", Call::Vfork, -EPERM},
                    NewProgramOrProcessCase{"Clone", Call::Clone, -EPERM},
                    NewProgramOrProcessCase{"CloneSharingMemory", Call::CloneVm, -EPERM},
                    NewProgramOrProcessCase{"CloneSharingSignalHandlers",
                                            Call::CloneSharingSignalHandlers, -EPERM},
                    NewProgramOrProcessCase{"Clone3", Call::Clone3, -ENOSYS},
                    // This kernel may have no x32 calls: the filter answers before they are
                    // looked up.
                    NewProgramOrProcessCase{"X32Execve", Call::X32Execve, -EPERM},
                    NewProgramOrProcessCase{"X32Execveat", Call::X32Execveat, -EPERM},
                    NewProgramOrProcessCase{"X32Fork", Call::X32Fork, -EPERM},
                    NewProgramOrProcessCase{"X32Vfork", Call::X32Vfork, -EPERM},
                    NewProgramOrProcessCase{"X32Clone", Call::X32Clone, -EPERM},
                    NewProgramOrProcessCase{"X32Clone3", Call::X32Clone3, -ENOSYS},
                    NewProgramOrProcessCase{"I386Execve", Call::I386Execve, -EPERM, true},
                    NewProgramOrProcessCase{"I386Execveat", Call::I386Execveat, -EPERM, true},
                    NewProgramOrProcessCase{"I386Fork", Call::I386Fork, -EPERM, true},
                    NewProgramOrProcessCase{"I386Vfork", Call::I386Vfork, -EPERM, true},
                    NewProgramOrProcessCase{"I386Clone", Call::I386Clone, -EPERM, true},
                    // A thread's clone still reaches the kernel.
                    NewProgramOrProcessCase{"I386CloneOfAThread", Call::I386CloneOfAThread, -EINVAL,
                                            true}),
    [](const testing::TestParamInfo<NewProgramOrProcessCase>& info) {
        return std::string(info.param.name);
    });

// Whether another process of the same user, without any capability, is kept out of the process
// that ran the start-up step: true when the kernel refuses it with EPERM.
bool AttachRefused(pid_t target, int) {
    return ptrace(PTRACE_ATTACH, target, nullptr, nullptr) == -1 && errno == EPERM;
}

bool DescriptorTakingRefused(pid_t target, int descriptor) {
    const int process = static_cast<int>(syscall(SYS_pidfd_open, target, 0));
    if (process < 0) return false;
    const bool refused = syscall(SYS_pidfd_getfd, process, descriptor, 0) == -1 && errno == EPERM;
    close(process);
    return refused;
}

// Started without the capability, as on the device route, the process would be dumpable: the
// start-up step must make it not, on every route.
TEST(RealPort, StartUpKeepsOtherProcessesOfTheUserOut) {
    const struct {
        const char* name;
        bool (*refused)(pid_t target, int descriptor);
    } cases[] = {{"ptrace", AttachRefused}, {"pidfd_getfd", DescriptorTakingRefused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = c.refused;
        // The child plays the other process: same uid, no capability, and the target's parent,
        // which even Yama's ptrace scope 1 lets through.
        const int result = RunInChild([refused] {
            if (!LoseAllPortAccess()) return kStillPrivileged;
            int ready[2];
            if (pipe(ready) != 0) return kFailed;
            const pid_t target = fork();
            if (target == 0) {
                prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);  // as an exec without the capability leaves it
                portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
                if (write(ready[1], "R", 1) != 1) _exit(kFailed);
                pause();
                _exit(kFailed);
            }
            char started = 0;
            const bool kept = read(ready[0], &started, 1) == 1 && refused(target, ready[1]);
            kill(target, SIGKILL);
            waitpid(target, nullptr, 0);
            return kept ? kPassed : kFailed;
        });
        EXPECT_EQ(result, kPassed);
    }
}

}  // namespace
