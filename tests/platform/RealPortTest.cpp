// The real port access on this machine, always in a child process that cannot reach the
// hardware: a port instruction must never run here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <functional>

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

TEST(RealPort, StartUpDropsEveryCapabilityWhenTheGrantSucceedsOrFails) {
    const struct {
        const char* name;
        bool mayGrant;
    } cases[] = {{"with CAP_SYS_RAWIO", true}, {"without it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool mayGrant = c.mayGrant;
        const int result = RunInChild([mayGrant] {
            if (!mayGrant && !LoseAllPortAccess()) return kStillPrivileged;
            platform::GrantPortThenDropPrivileges(kLpt1Data);
            // Any other port is now refused at the grant itself, before any instruction.
            return HoldsNoCapability() && !platform::RequestPortAccess(kLpt1Data + 1) ? kPassed
                                                                                      : kFailed;
        });
        EXPECT_EQ(result, kPassed);
    }
}

}  // namespace
