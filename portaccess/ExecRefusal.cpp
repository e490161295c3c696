#include "ExecRefusal.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the exec filter knows the system-call numbers of x86 alone"
#endif

namespace portaccess {
namespace {

// A process on an x86-64 kernel can call the kernel in three ABIs, whatever it was built for:
// x86-64, x32 (x86-64's calls with their own bit set in the number) and i386 (int 0x80).
constexpr std::uint32_t kX32Bit = 0x40000000;
constexpr std::uint32_t kX86_64Execve = 59, kX86_64Execveat = 322;
constexpr std::uint32_t kX32Execve = kX32Bit | 520, kX32Execveat = kX32Bit | 545;
constexpr std::uint32_t kI386Execve = 11, kI386Execveat = 358;

}  // namespace

void RefuseExecForGood() {
    constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    sock_filter refuseExec[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 6),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kX86_64Execve, 9, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kX86_64Execveat, 8, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kX32Execve, 7, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kX32Execveat, 6, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // Any architecture but these two is refused everything: the kernel knows no other here.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kI386Execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kI386Execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, kRefuse),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(refuseExec)), refuseExec};
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        std::perror("lpt1io: cannot refuse exec");
        std::abort();
    }
}

}  // namespace portaccess
