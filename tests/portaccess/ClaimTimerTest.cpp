// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The timer that ends a claim of the port's device file, seen where it is set: a seccomp
// supervisor reads each setitimer's value from the child's memory. It answers the search for the
// port with a folder and a file of its own, the device with /dev/null, and the claim either at
// once or never, as a port that another program holds: that claim must give up on its own.
// Nothing here touches hardware. The timer's values are exact; where the caller's timer is
// restored, its remainder is bounded by what the supervisor saw happen, never by a guess at how
// fast the machine is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PortDevice.h"
#include "SystemCallWatch.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::uint16_t kLpt1Data = 888;
// The caller's own timer, which the claim must give back less the time it took.
constexpr seconds kCallersDue{1000};
constexpr seconds kCallersInterval{7};
// The kernel keeps a timer to the microsecond, and may round what it reports by one.
constexpr microseconds kRounding{2};

nanoseconds Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

microseconds Duration(const timeval& value) {
    return seconds(value.tv_sec) + microseconds(value.tv_usec);
}

// What /proc/sys/dev/parport shows on a machine whose one port, parport0, is at 888.
class FakePortList {
public:
    FakePortList() {
        if (mkdtemp(folder_.data()) == nullptr) return;
        const std::string port = folder_ + "/parport0";
        const std::string base = port + "/base-addr";
        if (mkdir(port.c_str(), 0755) != 0) return;
        const int file = open(base.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        constexpr char kAt888[] = "888\t0\n";
        ready_ = file >= 0 && write(file, kAt888, sizeof kAt888 - 1) == sizeof kAt888 - 1;
        if (file >= 0) close(file);
    }
    ~FakePortList() {
        unlink((folder_ + "/parport0/base-addr").c_str());
        rmdir((folder_ + "/parport0").c_str());
        rmdir(folder_.c_str());
    }
    FakePortList(const FakePortList&) = delete;
    FakePortList& operator=(const FakePortList&) = delete;
    bool Ready() const { return ready_; }
    // The file to answer an open of `path` with, or empty for a path the claim has no business
    // opening.
    std::string StandInFor(const std::string& path) const {
        if (path == "/proc/sys/dev/parport") return folder_;
        if (path == "/proc/sys/dev/parport/parport0/base-addr")
            return folder_ + "/parport0/base-addr";
        if (path == "/dev/parport0") return "/dev/null";
        return {};
    }

private:
    std::string folder_ = "/tmp/lpt1io-parport-XXXXXX";
    bool ready_ = false;
};

struct TimerSet {
    nanoseconds seen;  // when the supervisor received the call
    itimerval value;
};

struct ClaimSeen {
    std::vector<TimerSet> timers;
    std::vector<std::string> refusedOpens;
    int claims = 0;         // PPCLAIM requests received
    int otherRequests = 0;  // any other ioctl
    int exitStatus = -1;    // the child's: 1 claimed, 0 not, 100 + errno where it could not start
    nanoseconds callersSet{0};  // when the caller's own setitimer was received
};

// Reads the NUL-terminated string at `address` in process `memory` (its /proc/PID/mem).
std::string ReadString(int memory, std::uint64_t address) {
    char text[256] = {};
    const ssize_t length = pread(memory, text, sizeof text - 1, static_cast<off_t>(address));
    return length > 0 ? std::string(text, strnlen(text, static_cast<std::size_t>(length))) : "";
}

// Answers an open of a path the fake port list knows with a descriptor of its stand-in, in the
// child; refuses any other.
void AnswerOpen(int listener, const seccomp_notif& call, int memory, const FakePortList& ports,
                ClaimSeen& seen) {
    const std::string path = ReadString(memory, call.data.args[1]);
    const std::string standIn = ports.StandInFor(path);
    const int access = static_cast<int>(call.data.args[2]) & O_ACCMODE;
    const int source = standIn.empty() ? -1 : open(standIn.c_str(), access | O_CLOEXEC);
    if (source < 0) {
        seen.refusedOpens.push_back(path);
        seccomp_notif_resp answer{};
        answer.id = call.id;
        answer.error = -EACCES;
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        return;
    }
    seccomp_notif_addfd given{};
    given.id = call.id;
    given.flags = SECCOMP_ADDFD_FLAG_SEND;
    given.srcfd = static_cast<std::uint32_t>(source);
    given.newfd_flags = O_CLOEXEC;
    ioctl(listener, SECCOMP_IOCTL_NOTIF_ADDFD, &given);
    close(source);
}

// In a child whose SIGALRM is ignored and whose real-time timer the caller has set, claims the
// port at 888 under a supervisor that answers its PPCLAIM at once when `granted`, and never
// otherwise.
ClaimSeen SuperviseClaim(const FakePortList& ports, bool granted) {
    ClaimSeen seen;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return seen;
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGALRM, SIG_IGN);
        const int listener = WatchSystemCalls({SYS_setitimer, SYS_openat, SYS_ioctl});
        if (listener < 0) _exit(100 + errno);
        SendDescriptor(channel[1], listener);
        const itimerval callers{{kCallersInterval.count(), 0}, {kCallersDue.count(), 0}};
        if (setitimer(ITIMER_REAL, &callers, nullptr) != 0) _exit(100 + errno);
        _exit(portaccess::ClaimPortDevice(kLpt1Data) ? 1 : 0);
    }
    close(channel[1]);
    const int listener = ReceiveDescriptor(channel[0]);
    close(channel[0]);
    const int memory = open(("/proc/" + std::to_string(child) + "/mem").c_str(), O_RDONLY);
    seccomp_notif call{};
    while (listener >= 0 && memory >= 0 && ReceiveNextCall(listener, call)) {
        const nanoseconds received = Now();
        seccomp_notif_resp answer{};
        answer.id = call.id;
        if (call.data.nr == SYS_setitimer) {
            itimerval value{};
            if (call.data.args[1] == 0 ||
                pread(memory, &value, sizeof value, static_cast<off_t>(call.data.args[1])) !=
                    static_cast<ssize_t>(sizeof value)) {
                value = {};
            }
            if (seen.callersSet == nanoseconds{0}) {
                seen.callersSet = received;
            } else {
                seen.timers.push_back({received, value});
            }
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        } else if (call.data.nr == SYS_openat) {
            AnswerOpen(listener, call, memory, ports, seen);
            continue;
        } else if (call.data.args[1] == PPCLAIM) {
            ++seen.claims;
            if (!granted) continue;  // held by another: only the timer's signal ends the wait
        } else {
            ++seen.otherRequests;
            answer.error = -EINVAL;
        }
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    if (memory >= 0) close(memory);
    if (listener >= 0) close(listener);
    kill(child, SIGKILL);  // gone already, unless it hung
    int status = 0;
    waitpid(child, &status, 0);
    seen.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return seen;
}

TEST(ClaimTimer, HalfASecondThenTheCallersTimerBackLessTheTimeTaken) {
    const FakePortList ports;
    ASSERT_TRUE(ports.Ready());
    const struct {
        const char* name;
        bool granted;
        int expectedExit;
        // Shortest time the claim can have taken, which the caller's timer must have lost.
        milliseconds shortestWait;
    } cases[] = {
        {"the port free: claimed at once", true, 1, milliseconds{0}},
        {"the port held by another: the claim gives up on its own", false, 0, milliseconds{500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClaimSeen seen = SuperviseClaim(ports, c.granted);
        EXPECT_EQ(seen.exitStatus, c.expectedExit);
        EXPECT_TRUE(seen.refusedOpens.empty()) << seen.refusedOpens.front();
        EXPECT_EQ(seen.otherRequests, 0);
        // Asked once only: a second PPCLAIM after an interrupted one corrupts the port's queue.
        // Under load the supervisor may receive it only after the signal took it back.
        EXPECT_LE(seen.claims, 1);
        if (c.granted) {
            EXPECT_EQ(seen.claims, 1);
        }
        ASSERT_GE(seen.timers.size(), 2U);

        // Armed: half a second, then every 100 ms, in case the first signal came before the
        // claim's sleep began.
        const itimerval armed = seen.timers.front().value;
        EXPECT_EQ(Duration(armed.it_value), milliseconds{500});
        EXPECT_EQ(Duration(armed.it_interval), milliseconds{100});

        // The caller's timer back, last: its interval as it was, its remainder less the claim's
        // time. It was set after `callersSet` and the claim began after that; the claim ended
        // before its last setitimer was received. So at most twice that span has gone, and at
        // least the claim's shortest wait.
        const TimerSet& restored = seen.timers.back();
        EXPECT_EQ(Duration(restored.value.it_interval), kCallersInterval);
        const microseconds left = Duration(restored.value.it_value);
        const auto span = std::chrono::duration_cast<microseconds>(restored.seen - seen.callersSet);
        EXPECT_LE(left, kCallersDue - c.shortestWait + kRounding);
        EXPECT_GE(left, kCallersDue - 2 * span - kRounding);
    }
}

}  // namespace
