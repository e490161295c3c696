// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "I386Calls.h"

#include <linux/sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "I386SystemCall.h"

namespace guest {
namespace {

// The i386 numbers, from the kernel's arch/x86/entry/syscalls/syscall_32.tbl.
constexpr long kI386Fork = 2, kI386Execve = 11, kI386Getpid = 20, kI386Clone = 120,
               kI386Vfork = 190, kI386ExitGroup = 252, kI386Execveat = 358, kI386Clone3 = 435;
constexpr long kAtFdcwd = -100;

// What the calls read, where their 32-bit pointers reach it: below 4 GiB. No such program
// exists, so an exec the filter let through would fail with ENOENT rather than start one.
struct LowArguments {
    char path[32] = "/guest/no-such-program";
    std::uint32_t argv[2] = {};
    std::uint32_t envp[1] = {};
    clone_args clone3 = {};
};

LowArguments* MapLowArguments() {
    void* page = mmap(nullptr, sizeof(LowArguments), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    auto* low = new (page) LowArguments;
    low->argv[0] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(low->path));
    low->clone3.exit_signal = SIGCHLD;
    return low;
}

long Low(const void* pointer) {
    return static_cast<long>(reinterpret_cast<std::uintptr_t>(pointer));
}

// A call that made a process after all returns 0 in it, which leaves at once, without a call
// that would write on a stack it may share with this one, and the child's pid here, which is
// reaped.
long EndAnyChild(long result) {
    if (result == 0) I386SystemCall(kI386ExitGroup);
    if (result > 0) waitpid(static_cast<pid_t>(result), nullptr, __WALL);
    return result;
}

std::string Outcome(long result) {
    if (result >= 0) return "returned " + std::to_string(result);
    return std::strerror(static_cast<int>(-result));
}

}  // namespace

bool KernelAnswersI386Calls() {
    const pid_t child = fork();
    if (child == 0) _exit(I386SystemCall(kI386Getpid) == getpid() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void CheckI386CallsRefused(CheckTally& tally, bool answered) {
    tally.Expect(answered, "the guest's kernel answers i386 system calls");
    const LowArguments* low = answered ? MapLowArguments() : nullptr;
    if (low == nullptr) {
        if (answered)
            tally.Expect(false,
                         std::string("cannot map memory below 4 GiB: ") + std::strerror(errno));
        return;
    }
    // As a thread library starts a thread, with CLONE_NEWNS besides, which the kernel refuses
    // with CLONE_FS as EINVAL before it makes anything: the filter must let it reach the kernel.
    constexpr long kThreadFlags =
        CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
    const struct {
        const char* what;
        long number, b, c, d, si, di;
        int expected;
    } calls[] = {
        {"execve", kI386Execve, Low(low->path), Low(low->argv), Low(low->envp), 0, 0, EPERM},
        {"execveat", kI386Execveat, kAtFdcwd, Low(low->path), Low(low->argv), Low(low->envp), 0,
         EPERM},
        {"fork", kI386Fork, 0, 0, 0, 0, 0, EPERM},
        {"vfork", kI386Vfork, 0, 0, 0, 0, 0, EPERM},
        {"clone with SIGCHLD, as fork", kI386Clone, SIGCHLD, 0, 0, 0, 0, EPERM},
        {"clone3", kI386Clone3, Low(&low->clone3), sizeof low->clone3, 0, 0, 0, ENOSYS},
        {"clone of a thread, with CLONE_NEWNS to make it invalid", kI386Clone,
         kThreadFlags | CLONE_NEWNS, 0, 0, 0, 0, EINVAL},
    };
    for (const auto& call : calls) {
        const long result =
            EndAnyChild(I386SystemCall(call.number, call.b, call.c, call.d, call.si, call.di));
        tally.Expect(result == -call.expected, std::string("i386 ") + call.what +
                                                   " after start-up: " + Outcome(result) +
                                                   ", expected " + std::strerror(call.expected));
    }
    munmap(const_cast<LowArguments*>(low), sizeof *low);
}

}  // namespace guest
