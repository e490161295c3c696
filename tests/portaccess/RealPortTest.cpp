// The real port access on this machine, always in a child process that cannot reach the
// hardware: a port instruction must never run here.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <csignal>
#include <cstddef>
#include <functional>
#include <iterator>

#include "Exception.h"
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

// Whether a program this process execs starts without any capability: root's exec gives
// every capability back unless no_new_privs forbids it.
bool ExecdChildHoldsNoCapability() {
    const pid_t child = fork();
    if (child == 0) {
        execl("/usr/bin/awk", "awk",
              "/^Cap(Inh|Prm|Eff|Amb):/ && $2 != \"0000000000000000\" { held = 1 } "
              "END { exit held }",
              "/proc/self/status", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
            portaccess::StartUpPortAccess(kLpt1Data);
            // Any other port is now refused at the grant itself, before any instruction.
            return HoldsNoCapability() && !portaccess::RequestPortAccess(kLpt1Data + 1) &&
                           ExecdChildHoldsNoCapability()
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

TEST(RealPort, StartUpAbortsWhenThePrivilegesCannotBeDropped) {
    const struct {
        const char* name;
        long refused;
    } cases[] = {{"capset", SYS_capset}, {"prctl", SYS_prctl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long refused = c.refused;
        const int result = RunInChild([refused] {
            if (!LoseAllPortAccess() || !RefuseSystemCall(refused)) return kStillPrivileged;
            portaccess::StartUpPortAccess(kLpt1Data);
            return kFailed;  // carried on privileged
        });
        EXPECT_EQ(result, 128 + SIGABRT);
    }
}

}  // namespace
