// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The guest program of the boot under Secure Boot's lockdown, with a second parallel port at
// 0x278 that the kernel numbers before LPT1: run by the guest's init as root with every capability,
// it checks that the kernel refuses port instructions even so, gives the ppdev devices the owner
// and mode that Debian's udev gives them, and then starts lpt_guest_device_program, which runs the
// real program's start-up, as users inside and outside group lp, with the port free, held, and
// renumbered behind the program's back. It marks what happens between those programs' actions
// (TraceMarks.h): their start, a claim, their exit.
#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CallerState.h"
#include "CheckTally.h"
#include "ChildEnding.h"
#include "InGuest.h"
#include "NoPortAccess.h"
#include "PortAccess.h"
#include "Processes.h"
#include "TraceMarks.h"

namespace {

using guest::Mark;
using guest::TraceMark;

constexpr std::uint16_t kLpt1Data = 888;
constexpr gid_t kLpGroup = 7;  // Debian's lp
constexpr const char* kDeviceProgram = "/guest/lpt_guest_device_program";
constexpr const char* kLpt1Device = "/dev/parport1";
constexpr const char* kLpt1BaseAddress = "/proc/sys/dev/parport/parport1/base-addr";
constexpr int kLpt1Number = 1;  // parport1
// Five minutes: only a start-up whose claim never gives up takes that long, however busy the
// host; short of the host's bound on the whole boot.
constexpr int kReadyBoundMilliseconds = 300'000;

guest::CheckTally tally;

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
// The guest has no user database: these are numbers alone.
const User kLpMember{1000, 1000, {kLpGroup}};
const User kOutsider{1001, 1001, {}};

std::string ReadTrimmed(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    return file.readAll().simplified().toStdString();
}

// The kernel takes the ports in the order the firmware lists them, the second port first, so
// LPT1 is parport1 here: the real start-up must find the port by its address, not take the
// first.
void CheckPortOrder() {
    const struct {
        const char* path;
        const char* base;
    } ports[] = {{"/proc/sys/dev/parport/parport0/base-addr", "632"},
                 {"/proc/sys/dev/parport/parport1/base-addr", "888"}};
    for (const auto& port : ports) {
        const std::string shown = ReadTrimmed(port.path);
        tally.Expect(shown.rfind(std::string(port.base) + " ", 0) == 0,
                     std::string(port.path) + " is \"" + shown + "\", base " + port.base);
    }
}

void CheckPortInstructionsRefused() {
    tally.Expect(getuid() == 0 && HoldsCapSysRawio(),
                 "lockdown_checks runs as root with CAP_SYS_RAWIO");
    errno = 0;
    const bool granted = portaccess::RequestPortAccess(kLpt1Data);
    const int error = errno;
    if (granted) portaccess::RevokePortAccess(kLpt1Data);
    tally.Expect(!granted && error == EPERM,
                 std::string("under lockdown ioperm(888) is refused even so: ") +
                     (granted ? "granted" : std::strerror(error)));
}

// Debian 12's udev 252 has, in /lib/udev/rules.d/50-udev-default.rules,
// SUBSYSTEM=="ppdev", GROUP="lp" and no MODE, so udev creates each node with mode 0660. The
// guest has no udev: this does what that rule does.
void GiveDevicesUdevOwnership() {
    for (const char* device : {"/dev/parport0", kLpt1Device}) {
        struct stat node {};
        const bool set = chown(device, 0, kLpGroup) == 0 && chmod(device, 0660) == 0 &&
                         stat(device, &node) == 0 && node.st_uid == 0 && node.st_gid == kLpGroup &&
                         (node.st_mode & 07777) == 0660;
        tally.Expect(set, std::string(device) + " is root:lp 0660, as udev makes it");
    }
}

// Each user gets a home and a runtime folder of its own, as Qt and fontconfig expect.
bool PrepareFolders(const User& user) {
    for (const char* kind : {"home", "runtime"}) {
        const std::string folder = "/tmp/" + std::string(kind) + "-" + std::to_string(user.uid);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (chown(folder.c_str(), user.uid, user.gid) != 0) return false;
    }
    return true;
}

// What the caller of the member run leaves besides CallerState.h's state.
struct MemberCaller {
    bool closeStandardError = false;
    bool alarmPending = false;
};

// Starts the device program as `user`, with no capability: root's are gone once every uid is
// not 0. `input` and `ready`, where not -1, become its standard input and descriptor 3. It
// inherits the state of CallerState.h, and what `caller` says besides.
pid_t StartDeviceProgram(const User& user, const char* role, int input = -1, int ready = -1,
                         MemberCaller caller = {}) {
    if (!PrepareFolders(user)) {
        tally.Expect(false, std::string("cannot prepare the folders of uid ") +
                                std::to_string(user.uid) + ": " + std::strerror(errno));
        return -1;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) return child;
    // dup2 onto the same number would keep close-on-exec, hence the explicit clearing.
    if ((input >= 0 && (dup2(input, STDIN_FILENO) < 0 || fcntl(STDIN_FILENO, F_SETFD, 0) != 0)) ||
        (ready >= 0 && (dup2(ready, 3) < 0 || fcntl(3, F_SETFD, 0) != 0)) ||
        setgroups(user.groups.size(), user.groups.data()) != 0 ||
        setresgid(user.gid, user.gid, user.gid) != 0 ||
        setresuid(user.uid, user.uid, user.uid) != 0 ||
        !guest::LeaveCallerState(caller.alarmPending)) {
        std::printf("lockdown_checks: cannot start as uid %u: %s\n", user.uid,
                    std::strerror(errno));
        std::fflush(stdout);
        _exit(126);
    }
    if (caller.closeStandardError) close(STDERR_FILENO);
    const std::string home = "HOME=/tmp/home-" + std::to_string(user.uid);
    const std::string runtime = "XDG_RUNTIME_DIR=/tmp/runtime-" + std::to_string(user.uid);
    std::string program = kDeviceProgram, roleArgument = role,
                exec = std::to_string(
                    std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch())
                        .count());
    char* arguments[] = {program.data(), roleArgument.data(), exec.data(), nullptr};
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    char* environment[] = {platform.data(), const_cast<char*>(home.c_str()),
                           const_cast<char*>(runtime.c_str()), nullptr};
    execve(kDeviceProgram, arguments, environment);
    std::printf("lockdown_checks: cannot start %s: %s\n", kDeviceProgram, std::strerror(errno));
    std::fflush(stdout);
    _exit(127);
}

// Waits for the device program's end, after which neither its claim of LPT1 nor any process it
// started is left.
void ExpectSucceeded(pid_t child, const std::string& what) {
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    tally.Expect(waited && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 what + ": the device program ended with " +
                     (waited ? guest::ChildEnding(status) : std::string("no child")));
    const std::string claimant = guest::PortClaimant(kLpt1Number);
    tally.Expect(claimant == "none", what + ": once the program has ended, LPT1's claimant is \"" +
                                         claimant + "\": nobody");
    const std::string others = guest::OtherProcesses(getpid());
    tally.Expect(others.empty(), what +
                                     ": once the program has ended, no process is left but "
                                     "init and lockdown_checks: " +
                                     (others.empty() ? std::string("none") : others));
}

// One run of the device program, from its exec, a claim at most, to its exit.
void RunDeviceProgram(const User& user, const char* role, const std::string& what,
                      MemberCaller caller = {}) {
    Mark(tally, TraceMark::Claim);
    const pid_t child = StartDeviceProgram(user, role, -1, -1, caller);
    ExpectSucceeded(child, what);
}

// Waits for a program's word on `ready`: false if it ended first or said nothing in time.
bool AwaitReady(int ready) {
    pollfd word{ready, POLLIN, 0};
    char answer = 0;
    return poll(&word, 1, kReadyBoundMilliseconds) == 1 && read(ready, &answer, 1) == 1;
}

// Another client of ppdev, as root: opens LPT1's device and claims it, then tells through
// `ready` and holds the port until `release` ends. It runs no exec, so it closes the pipes' other
// ends itself, or its own end of `release` would keep it waiting.
pid_t StartOtherClaimant(int ready, int release, int readyEnd, int releaseEnd) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) return child;
    close(readyEnd);
    close(releaseEnd);
    const int device = open(kLpt1Device, O_RDWR | O_CLOEXEC);
    if (device < 0 || ioctl(device, PPCLAIM) != 0) _exit(1);
    constexpr char kReady = 'R';
    if (write(ready, &kReady, 1) != 1) _exit(1);
    char ignored = 0;
    while (read(release, &ignored, 1) > 0) {
    }
    _exit(0);
}

// Runs the device program as "busy" while `startHolder` holds the port, then lets the holder go
// while that program still runs: its claim, which gave up, must not be in the port's queue, where
// the kernel would hand it the port.
void RunWhileHeld(const std::string& holderName,
                  pid_t (*startHolder)(int ready, int release, int readyEnd, int releaseEnd)) {
    int ready[2], release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
        tally.Expect(false, std::string("cannot make pipes: ") + std::strerror(errno));
        return;
    }
    Mark(tally, TraceMark::Claim);
    const pid_t holder = startHolder(ready[1], release[0], ready[0], release[1]);
    close(ready[1]);
    close(release[0]);
    const bool held = holder > 0 && AwaitReady(ready[0]);
    close(ready[0]);
    tally.Expect(held, holderName + " holds LPT1");
    // Made only now, so that a holder that runs no exec keeps no end of them.
    int busyReady[2] = {-1, -1}, busyRelease[2] = {-1, -1};
    pid_t busy = -1;
    if (held && pipe2(busyReady, O_CLOEXEC) == 0 && pipe2(busyRelease, O_CLOEXEC) == 0) {
        Mark(tally, TraceMark::Claim);
        busy = StartDeviceProgram(kLpMember, "busy", busyRelease[0], busyReady[1]);
        close(busyReady[1]);
        close(busyRelease[0]);
        const bool gaveUp = busy > 0 && AwaitReady(busyReady[0]);
        close(busyReady[0]);
        tally.Expect(gaveUp, "while " + holderName +
                                 " holds the port, the device program gave up its claim and ran");
        if (!gaveUp && busy > 0) kill(busy, SIGKILL);
    } else if (held) {
        tally.Expect(false, std::string("cannot make pipes: ") + std::strerror(errno));
    }
    Mark(tally, TraceMark::Exit);
    close(release[1]);
    int status = 0;
    const bool waited = holder > 0 && waitpid(holder, &status, 0) == holder;
    tally.Expect(waited && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 holderName + " let the port go and ended with " +
                     (waited ? guest::ChildEnding(status) : std::string("no child")));
    if (busy <= 0) return;
    const std::string claimant = guest::PortClaimant(kLpt1Number);
    tally.Expect(claimant == "none", "once " + holderName + " let go, LPT1's claimant is \"" +
                                         claimant + "\": nobody, though the program still runs");
    close(busyRelease[1]);
    ExpectSucceeded(busy, "while " + holderName + " held the port");
}

// Root renumbers the ports between the program's search and its claim, as parport1's base-addr
// shows it: a FIFO bound over that file answers the search with 888 and the next read with 632.
// The program must let the port go and take no route.
void RunRenumberedAfterSearch() {
    constexpr const char* kStandIn = "/tmp/base-addr";
    constexpr char kAtLpt1[] = "888\t0\n", kAtLpt2[] = "632\t0\n";
    // Open for reading and writing here, so that neither the program's opens nor these writes
    // wait; the inotify watch sees the search close the file.
    const bool bound = mkfifo(kStandIn, 0644) == 0 &&
                       mount(kStandIn, kLpt1BaseAddress, nullptr, MS_BIND, nullptr) == 0;
    const int fifo = open(kStandIn, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int watch = inotify_init1(IN_CLOEXEC);
    const bool ready = bound && fifo >= 0 && watch >= 0 &&
                       inotify_add_watch(watch, kStandIn, IN_CLOSE_NOWRITE) >= 0 &&
                       write(fifo, kAtLpt1, sizeof kAtLpt1 - 1) == sizeof kAtLpt1 - 1;
    tally.Expect(ready, std::string("a FIFO stands in for ") + kLpt1BaseAddress +
                            (ready ? "" : std::string(": ") + std::strerror(errno)));
    if (ready) {
        Mark(tally, TraceMark::Claim);
        const pid_t child = StartDeviceProgram(kLpMember, "renumbered");
        pollfd closed{watch, POLLIN, 0};
        inotify_event event{};
        const bool searched = child > 0 && poll(&closed, 1, kReadyBoundMilliseconds) == 1 &&
                              read(watch, &event, sizeof event) > 0;
        tally.Expect(searched, "the program read parport1's base address in its search");
        if (!searched && child > 0) kill(child, SIGKILL);
        const bool renumbered = write(fifo, kAtLpt2, sizeof kAtLpt2 - 1) == sizeof kAtLpt2 - 1;
        ExpectSucceeded(child, "a member of lp, the port renumbered after the search");
        int unread = -1;
        tally.Expect(renumbered && ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0,
                     "the program read parport1's base address again after its claim");
    }
    if (watch >= 0) close(watch);
    if (fifo >= 0) close(fifo);
    if (bound) umount(kLpt1BaseAddress);
    unlink(kStandIn);
}

// The holder runs the program's own start-up; the pipe ends it must not keep are close-on-exec.
pid_t StartFirstInstance(int ready, int release, int, int) {
    return StartDeviceProgram(kLpMember, "holder", release, ready);
}

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_lockdown_checks: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    CheckPortOrder();
    CheckPortInstructionsRefused();
    GiveDevicesUdevOwnership();
    RunDeviceProgram(kLpMember, "member",
                     "a member of lp, the port free, descriptor 2 closed, a SIGALRM pending",
                     {.closeStandardError = true, .alarmPending = true});
    RunDeviceProgram(kOutsider, "outsider", "a user outside lp");
    RunRenumberedAfterSearch();
    RunWhileHeld("another ppdev client", StartOtherClaimant);
    RunWhileHeld("a first instance of the program", StartFirstInstance);
    Mark(tally, TraceMark::End);
    guest::AnnounceMarkedActions();
    return tally.Close();
}
