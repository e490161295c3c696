// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExecAndForkRefusal.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the exec and fork filter knows the system-call numbers of x86 alone"
#endif

namespace portaccess {
namespace {

constexpr std::uint32_t Answer(int error) { return SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA); }
constexpr std::uint32_t kRefused = Answer(EPERM);
// glibc's pthread_create tries clone3 first and takes clone instead when the kernel lacks it.
constexpr std::uint32_t kUnknown = Answer(ENOSYS);

struct RefusedCall {
    std::uint32_t number;
    std::uint32_t answer;
};

// A process on an x86-64 kernel can call the kernel in three ABIs, whatever it was built for:
// x86-64, x32 (x86-64's calls with their own bit set in the number; execve and execveat have
// x32 numbers of their own) and i386 (int 0x80).
constexpr std::uint32_t kX32Bit = 0x40000000;
constexpr RefusedCall kX86_64Refused[] = {
    {59, kRefused},             // execve
    {322, kRefused},            // execveat
    {57, kRefused},             // fork
    {58, kRefused},             // vfork
    {435, kUnknown},            // clone3
    {kX32Bit | 520, kRefused},  // x32's execve
    {kX32Bit | 545, kRefused},  // x32's execveat
    {kX32Bit | 57, kRefused},   // x32's fork
    {kX32Bit | 58, kRefused},   // x32's vfork
    {kX32Bit | 435, kUnknown},  // x32's clone3
};
constexpr std::uint32_t kX86_64Clone[] = {56, kX32Bit | 56};
constexpr RefusedCall kI386Refused[] = {
    {11, kRefused},   // execve
    {358, kRefused},  // execveat
    {2, kRefused},    // fork
    {190, kRefused},  // vfork
    {435, kUnknown},  // clone3
};
constexpr std::uint32_t kI386Clone[] = {120};

// The instructions of one ABI's part: each refused call answered at once, then clone, which
// starts a thread with CLONE_THREAD and a process without it. The clone flags are its first
// argument in every ABI, and the kernel reads only their low 32 bits.
constexpr std::size_t AbiPartLength(std::span<const RefusedCall> refused,
                                    std::span<const std::uint32_t> clone) {
    return 1 + 2 * refused.size() + clone.size() + 4;
}

template <std::size_t Capacity>
struct FilterCode {
    std::array<sock_filter, Capacity> code{};
    std::size_t length = 0;

    constexpr void Add(std::uint16_t operation, std::uint32_t operand, std::uint8_t ifTrue = 0,
                       std::uint8_t ifFalse = 0) {
        code[length++] = sock_filter{operation, ifTrue, ifFalse, operand};
    }

    constexpr void AddAbiPart(std::span<const RefusedCall> refused,
                              std::span<const std::uint32_t> clone) {
        Add(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
        for (const RefusedCall& call : refused) {
            Add(BPF_JMP | BPF_JEQ | BPF_K, call.number, 0, 1);
            Add(BPF_RET | BPF_K, call.answer);
        }
        for (std::size_t i = 0; i < clone.size(); ++i) {
            const bool last = i + 1 == clone.size();
            Add(BPF_JMP | BPF_JEQ | BPF_K, clone[i],
                static_cast<std::uint8_t>(clone.size() - 1 - i), last ? 3 : 0);
        }
        Add(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]));
        Add(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0);
        Add(BPF_RET | BPF_K, kRefused);
        Add(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    }
};

constexpr std::size_t kX86_64Length = AbiPartLength(kX86_64Refused, kX86_64Clone);
constexpr std::size_t kI386Length = AbiPartLength(kI386Refused, kI386Clone);
static_assert(kX86_64Length < 256 && kI386Length < 256, "a BPF jump reaches 255 ahead at most");

constexpr auto kFilter = [] {
    FilterCode<3 + kX86_64Length + kI386Length + 1> filter;
    filter.Add(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    filter.Add(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, kX86_64Length);
    filter.AddAbiPart(kX86_64Refused, kX86_64Clone);
    filter.Add(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 0, kI386Length);
    filter.AddAbiPart(kI386Refused, kI386Clone);
    // Any architecture but these two is refused everything: the kernel knows no other here.
    filter.Add(BPF_RET | BPF_K, kRefused);
    return filter;
}();
static_assert(kFilter.length == kFilter.code.size());

}  // namespace

void RefuseExecAndForkForGood() {
    // The kernel takes a writable pointer, but does not write through it.
    auto code = kFilter.code;
    const sock_fprog program = {static_cast<unsigned short>(code.size()), code.data()};
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        std::perror("lpt1io: cannot refuse exec and fork");
        std::abort();
    }
}

}  // namespace portaccess
