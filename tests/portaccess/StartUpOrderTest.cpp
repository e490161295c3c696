// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The order of the start-up step's system calls, seen from a seccomp supervisor: the process made
// non-dumpable before anything else, the capability raised, the port grant, then the drop of
// every privilege and every exec refused, and only after that, unprivileged, the search for the
// port's device file, and last the move to /; and the capabilities held at each of them. The
// supervisor answers the grant itself and refuses every open and ioctl, so the child neither gains
// a port nor reaches a device: nothing here touches hardware.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NoPortAccess.h"
#include "RunningCopy.h"
#include "StartupPrivileges.h"
#include "SystemCallWatch.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;
constexpr std::uint64_t kRawIoAlone = std::uint64_t{1} << CAP_SYS_RAWIO;
constexpr uid_t kNobody = 65534;

// A capability set of a process ("CapEff", "CapPrm"), as /proc/PID/status shows it to anyone.
std::optional<std::uint64_t> CapabilitySet(pid_t process, const std::string& set) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    const std::string field = set + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()), nullptr, 16);
    }
    return std::nullopt;
}

// The kernel gives the files in /proc/PID of a non-dumpable process to root (though not the
// folder itself): a process of another user whose files are still its own can be reached by that
// user's other processes.
bool ReachableByItsUser(pid_t process) {
    struct stat status {};
    return stat(("/proc/" + std::to_string(process) + "/status").c_str(), &status) == 0 &&
           status.st_uid != 0;
}

// How the child stands when the start-up step begins.
enum class Start {
    AsTheTestRuns,           // as root, every capability effective
    AsUserWithRawIoAllowed,  // a user other than root, from a file with cap_sys_rawio=p
    WithoutCapability,       // as under a bounding set without CAP_SYS_RAWIO
};

bool TakeStart(Start start) {
    switch (start) {
        case Start::AsTheTestRuns:
            return true;
        case Start::AsUserWithRawIoAllowed:
            // Dumpable, as an exec of the file leaves it where the caller held the capability
            // already, as setpriv --reuid does.
            return BecomeUserWithCapSysRawioPermitted(kNobody) &&
                   prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0;
        case Start::WithoutCapability:
            return LoseAllPortAccess();
    }
    return false;
}

// Every system call the supervisor watches, as it names them in the recorded order.
std::string CallName(const seccomp_data& call) {
    switch (call.nr) {
        case SYS_ioperm:
            return "ioperm";
        case SYS_capset:
            return "capset";
        case SYS_prctl:
            return call.args[0] == PR_CAP_AMBIENT        ? "prctl(PR_CAP_AMBIENT)"
                   : call.args[0] == PR_SET_NO_NEW_PRIVS ? "prctl(PR_SET_NO_NEW_PRIVS)"
                   : call.args[0] == PR_SET_DUMPABLE     ? "prctl(PR_SET_DUMPABLE)"
                                                         : "prctl";
        case SYS_seccomp:
            return "seccomp";
        case SYS_openat:
            return "openat";
        case SYS_ioctl:
            return "ioctl";
    }
    return "?";
}

struct StartUpSeen {
    std::vector<std::string> calls;
    // At each call, before it runs.
    std::vector<std::optional<std::uint64_t>> effective;
    std::vector<std::optional<std::uint64_t>> permitted;
    // Whether another process of the child's user could reach it at any watched call after the
    // first, the one that makes it non-dumpable.
    bool reachableAfterFirstCall = false;
    // The child's: the route, 99 where it could not take its start, or 100 + errno where it
    // could not be watched.
    int exitStatus = -1;
    std::string workingFolder;  // the child's, once the step is done
};

bool IsStat(const seccomp_data& call) { return call.nr == SYS_newfstatat || call.nr == SYS_statx; }

bool IsReadlink(const seccomp_data& call) {
    return call.nr == SYS_readlink || call.nr == SYS_readlinkat;
}

// Runs the start-up step, from `start`, for a program that `programLink` leads to, in a child
// under a supervisor that answers ioperm with `iopermError` (0: granted), lets capset, prctl and
// seccomp run, and refuses every open and ioctl. The child starts in /tmp. `onceNameRead`, where
// given, runs at the child's first stat after it first reads a link, while that stat waits.
StartUpSeen SuperviseStartUp(Start start, const std::string& programLink, int iopermError,
                             const std::function<void()>& onceNameRead = {}) {
    StartUpSeen seen;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return seen;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir("/tmp") != 0) _exit(100 + errno);
        if (!TakeStart(start)) _exit(99);
        const int listener =
            WatchSystemCalls({SYS_ioperm, SYS_capset, SYS_prctl, SYS_seccomp, SYS_openat, SYS_ioctl,
                              SYS_readlink, SYS_readlinkat, SYS_newfstatat, SYS_statx});
        if (listener < 0) _exit(100 + errno);
        SendDescriptor(channel[1], listener);
        const portaccess::PortRoute route =
            portaccess::StartUpPortAccess(kLpt1Data, programLink.c_str());
        char folder[PATH_MAX] = {};
        if (getcwd(folder, sizeof folder) != nullptr) {
            [[maybe_unused]] const ssize_t sent = write(channel[1], folder, std::strlen(folder));
        }
        _exit(static_cast<int>(route));
    }
    close(channel[1]);
    const int listener = ReceiveDescriptor(channel[0]);
    seccomp_notif call{};
    bool nameRead = false;
    bool firstCall = true;
    std::function<void()> whenNameRead = onceNameRead;
    while (listener >= 0 && ReceiveNextCall(listener, call)) {
        const auto process = static_cast<pid_t>(call.pid);
        if (!firstCall && ReachableByItsUser(process)) seen.reachableAfterFirstCall = true;
        firstCall = false;
        // How the program's name is read is not part of the order; only when.
        if (IsReadlink(call.data) || IsStat(call.data)) {
            nameRead = nameRead || IsReadlink(call.data);
            if (nameRead && IsStat(call.data) && whenNameRead) {
                whenNameRead();
                whenNameRead = nullptr;
            }
            seccomp_notif_resp answer{};
            answer.id = call.id;
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
            continue;
        }
        seen.calls.push_back(CallName(call.data));
        seen.effective.push_back(CapabilitySet(process, "CapEff"));
        seen.permitted.push_back(CapabilitySet(process, "CapPrm"));
        seccomp_notif_resp answer{};
        answer.id = call.id;
        if (call.data.nr == SYS_ioperm) {
            answer.error = -iopermError;
        } else if (call.data.nr == SYS_openat || call.data.nr == SYS_ioctl) {
            answer.error = -EACCES;
        } else {
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    if (listener >= 0) close(listener);
    char folder[PATH_MAX] = {};
    for (ssize_t got; (got = read(channel[0], folder, sizeof folder)) > 0;) {
        seen.workingFolder.append(folder, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    seen.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return seen;
}

std::string Listed(const std::vector<std::string>& calls) {
    std::string listed;
    for (const std::string& call : calls) listed += call + " ";
    return listed;
}

// A symbolic link to where a program would be, made in a folder of its own that every user may
// look into.
class ProgramLink {
public:
    explicit ProgramLink(const std::string& program) {
        if (mkdtemp(folder_.data()) == nullptr || chmod(folder_.c_str(), 0755) != 0) return;
        link_ = folder_ + "/program";
        if (symlink(program.c_str(), link_.c_str()) != 0) link_.clear();
    }
    ~ProgramLink() {
        if (!link_.empty()) unlink(link_.c_str());
        rmdir(folder_.c_str());
    }
    ProgramLink(const ProgramLink&) = delete;
    ProgramLink& operator=(const ProgramLink&) = delete;
    const std::string& Path() const { return link_; }
    // Leads it to `program` instead, at one stroke.
    bool Repoint(const std::string& program) const {
        const std::string next = folder_ + "/next";
        return symlink(program.c_str(), next.c_str()) == 0 &&
               rename(next.c_str(), link_.c_str()) == 0;
    }

private:
    std::string folder_ = "/tmp/lpt1io-link-XXXXXX";
    std::string link_;
};

const std::vector<std::string> kNonDumpable = {"prctl(PR_SET_DUMPABLE)"};
const std::vector<std::string> kDrop = {"capset", "prctl(PR_CAP_AMBIENT)",
                                        "prctl(PR_SET_NO_NEW_PRIVS)", "seccomp"};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

struct StartUpCase {
    const char* name;
    Start start;
    const ProgramLink& program;
    int iopermError;
    std::vector<std::string> expectedCalls;
    portaccess::PortRoute expectedRoute;
};

// The calls, after the one that makes the process non-dumpable, and the route; nothing of the
// child within its user's reach after that first call; the grant asked for with CAP_SYS_RAWIO
// alone effective and permitted, nothing held once the drop is done, and / the working folder.
void ExpectStartUp(const StartUpCase& c) {
    SCOPED_TRACE(c.name);
    const StartUpSeen seen = SuperviseStartUp(c.start, c.program.Path(), c.iopermError);
    EXPECT_EQ(Listed(seen.calls), Listed(Then(kNonDumpable, c.expectedCalls)));
    EXPECT_FALSE(seen.reachableAfterFirstCall);
    EXPECT_EQ(seen.exitStatus, static_cast<int>(c.expectedRoute));
    EXPECT_EQ(seen.workingFolder, "/");
    for (std::size_t call = 0; call < seen.calls.size(); ++call) {
        if (seen.calls[call] == "ioperm") {
            EXPECT_EQ(seen.effective[call], kRawIoAlone);
            EXPECT_EQ(seen.permitted[call], kRawIoAlone);
        }
    }
    ASSERT_FALSE(seen.calls.empty());
    EXPECT_EQ(seen.effective.back(), std::uint64_t{0})
        << "after the drop, at " << seen.calls.back();
    EXPECT_EQ(seen.permitted.back(), std::uint64_t{0})
        << "after the drop, at " << seen.calls.back();
}

// A program in the system's folders, root's alone, as the installed program's are, which a plain
// link leads to as its name does.
constexpr char kInstalled[] = "/usr/bin/sleep";

TEST(StartUpOrder, RaiseGrantDropThenTheDeviceFileOnlyWithoutAGrant) {
    const std::optional<std::uint64_t> effective = CapabilitySet(getpid(), "CapEff");
    const std::uint64_t needed = kRawIoAlone | std::uint64_t{1} << CAP_SETUID;
    if (!effective || (*effective & needed) != needed) {
        GTEST_SKIP() << "this process lacks CAP_SYS_RAWIO or CAP_SETUID, which a child needs to "
                        "start as another user with CAP_SYS_RAWIO permitted";
    }
    const ProgramLink installed(kInstalled);
    // Of a copy in a folder that every user may write to, only the folder counts.
    const ProgramLink inTmp("/tmp/lpt1io");
    ASSERT_FALSE(installed.Path().empty());
    ASSERT_FALSE(inTmp.Path().empty());
    const std::vector<std::string> raiseAndGrant = {"capset", "ioperm"};
    const StartUpCase cases[] = {
        {"permitted only: raised for the grant, nothing after the drop",
         Start::AsUserWithRawIoAllowed, installed, 0, Then(raiseAndGrant, kDrop),
         portaccess::PortRoute::Direct},
        {"as root: CAP_SYS_RAWIO alone held at the grant", Start::AsTheTestRuns, installed, 0,
         Then(raiseAndGrant, kDrop), portaccess::PortRoute::Direct},
        // The supervisor refuses the device list, as a machine without a parallel port would.
        {"refused: the device list is looked up unprivileged", Start::AsUserWithRawIoAllowed,
         installed, EPERM, Then(Then(raiseAndGrant, kDrop), {"openat"}),
         portaccess::PortRoute::None},
        {"in a folder others may write to: neither raise nor grant", Start::AsUserWithRawIoAllowed,
         inTmp, 0, Then(kDrop, {"openat"}), portaccess::PortRoute::None},
    };
    for (const StartUpCase& c : cases) ExpectStartUp(c);
}

// The supervisor would grant the port if asked: only the failed raise keeps the grant away.
TEST(StartUpOrder, WithoutTheCapabilityTheRaiseFailsAndTheDeviceFileIsTried) {
    const ProgramLink installed(kInstalled);
    ASSERT_FALSE(installed.Path().empty());
    ExpectStartUp({"nothing permitted", Start::WithoutCapability, installed, 0,
                   Then({"capset"}, Then(kDrop, {"openat"})), portaccess::PortRoute::None});
}

TEST(StartUpOrder, NoGrantIsAskedForWhereTheProgramsFileIsNoLongerTheRunningProgram) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    // Its folders are root's alone, as the installed program's are; then an upgrade replaces it.
    RunningCopy copy;
    ASSERT_TRUE(copy.Running());
    ASSERT_TRUE(copy.Replace());
    const StartUpSeen seen = SuperviseStartUp(Start::AsTheTestRuns, copy.ProgramLink(), 0);
    // The step ran through to the filter, and asked for no grant on the way.
    EXPECT_EQ(std::count(seen.calls.begin(), seen.calls.end(), "seccomp"), 1) << Listed(seen.calls);
    EXPECT_EQ(std::count(seen.calls.begin(), seen.calls.end(), "ioperm"), 0) << Listed(seen.calls);
    EXPECT_EQ(seen.exitStatus, static_cast<int>(portaccess::PortRoute::None));
    EXPECT_EQ(seen.workingFolder, "/");
}

// The link gives another name once it has been read, as /proc/self/exe does when the program's
// file is renamed: the file compared with the running program is the one whose folders were
// judged, and no longer is it.
TEST(StartUpOrder, TheNameReadIsTheNameJudged) {
    if (geteuid() != 0) GTEST_SKIP() << "the grant is asked for as root only";
    const ProgramLink program(kInstalled);
    ASSERT_FALSE(program.Path().empty());
    // Then a file in a folder that every user may write to.
    char folder[] = "/tmp/lpt1io-writable-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chmod(folder, 01777), 0);
    const std::string other = std::string(folder) + "/lpt1io";
    const int file = open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
    ASSERT_GE(file, 0);
    close(file);
    bool repointed = false;
    const StartUpSeen seen = SuperviseStartUp(Start::AsTheTestRuns, program.Path(), 0,
                                              [&] { repointed = program.Repoint(other); });
    unlink(other.c_str());
    rmdir(folder);
    ASSERT_TRUE(repointed);
    EXPECT_EQ(std::count(seen.calls.begin(), seen.calls.end(), "ioperm"), 0) << Listed(seen.calls);
    EXPECT_EQ(seen.exitStatus, static_cast<int>(portaccess::PortRoute::None));
}

}  // namespace
