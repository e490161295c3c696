// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program's start-up on the device route, under lockdown: this program links
// portaccess/PrivilegedStart.cpp, so its own .preinit_array entry runs at exec, as the
// program's does, as whichever user lockdown_checks starts it as. Its first argument says what
// that run is about; its checks print on the console, its exit status tells lockdown_checks how
// they went, and each of its actions on the port is marked for the host (TraceMarks.h).
//
// Every run starts with the state a caller may leave across exec (CallerState.h), and the member
// run with descriptor 2 closed and a SIGALRM pending besides.
//
// Usage: lpt_guest_device_program member|outsider|busy|holder|renumbered EXEC_STEADY_CLOCK_NS
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QTest>
#include <QtGlobal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "CallerState.h"
#include "CheckTally.h"
#include "CommandChecks.h"
#include "Exception.h"
#include "HangBound.h"
#include "NoPortAccess.h"
#include "PortDevice.h"
#include "Processes.h"
#include "TApplication.h"
#include "TraceMarks.h"
#include "Unit1.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;
// lockdown_checks has checked that LPT1 is the guest's second parallel port.
constexpr int kLpt1Number = 1;                         // parport1
constexpr const char* kPpdevClaimantPrefix = "ppdev";  // ppdev names its claim "ppdevN"

guest::CheckTally tally;

bool InGroup(gid_t wanted) {
    gid_t groups[64];
    const int count = getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] == wanted) return true;
    }
    return getegid() == wanted;
}

void CheckWhoRuns(bool inLp) {
    constexpr gid_t kLpGroup = 7;  // Debian's
    tally.Expect(
        getuid() != 0 && geteuid() != 0 && InGroup(kLpGroup) == inLp,
        "runs as uid " + std::to_string(getuid()) + (inLp ? ", in" : ", not in") + " group lp");
    tally.Expect(HoldsNoCapability(), "start-up left no capability in any set");
}

void CheckDeviceRoute() {
    const std::string claimant = guest::PortClaimant(kLpt1Number);
    tally.Expect(portaccess::PortDeviceReaches(kLpt1Data), "start-up took the device route to 888");
    tally.Expect(claimant.rfind(kPpdevClaimantPrefix, 0) == 0,
                 "LPT1's claimant is \"" + claimant + "\", a ppdev client");
}

void CheckNoRoute() {
    tally.Expect(!portaccess::PortDeviceReaches(kLpt1Data), "start-up holds no device for 888");
}

// The bytes this process has passed to write(2) so far, as the kernel counts them in `io`, its
// /proc/self/io, or -1.
long long BytesWritten(int io) {
    char text[512];
    const ssize_t length = pread(io, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    const char* count = std::strstr(text, "wchar: ");
    return count != nullptr ? std::atoll(count + std::strlen("wchar: ")) : -1;
}

// Started with descriptor 2 closed: the start-up has put /dev/null there before it opened the
// port's device, so that a library's warning is written where it harms nothing.
void CheckWarningMissesThePort() {
    struct stat node {};
    tally.Expect(
        fstat(STDERR_FILENO, &node) == 0 && S_ISCHR(node.st_mode) && node.st_rdev == makedev(1, 3),
        "descriptor 2, closed at exec, is /dev/null");
    constexpr char kWarning[] = "lpt1io guest: a warning to standard error";
    // The start-up made the process non-dumpable, which gives its /proc files to root: the
    // counter is opened while it is dumpable for a moment, and read through that descriptor.
    prctl(PR_SET_DUMPABLE, 1);
    const int io = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    prctl(PR_SET_DUMPABLE, 0);
    long long before = -1, after = -1;
    guest::Marked(tally, guest::TraceMark::NoAccess, [&] {
        before = BytesWritten(io);
        qWarning("%s", kWarning);
        after = BytesWritten(io);
    });
    close(io);
    const long long written = before < 0 ? -1 : after - before;
    tally.Expect(written >= static_cast<long long>(std::strlen(kWarning)),
                 "Qt wrote its warning to standard error: " + std::to_string(written) + " bytes");
}

bool OpenWindow() {
    platform::Application->CreateForm(Form1);
    Form1->show();
    const bool exposed = QTest::qWaitForWindowExposed(Form1, kHangBoundMilliseconds);
    tally.Expect(exposed, "the window opens offscreen");
    return exposed;
}

// A user of group lp, the port free: the real start-up claims it and every command reaches it.
void RunAsMember() {
    CheckWhoRuns(true);
    CheckDeviceRoute();
    guest::CheckForkRefused(tally);
    CheckWarningMissesThePort();
    guest::CheckRoundTrips(tally);
    if (!OpenWindow()) return;
    guest::CheckClickedCommands(tally);
    guest::CheckRejectedText(tally);
}

// A user outside group lp: the device stays shut to it, and so does every port.
void RunAsOutsider() {
    CheckWhoRuns(false);
    CheckNoRoute();
    if (OpenWindow()) guest::CheckEveryClickRefused(tally, 1);
}

// Says on descriptor 3 that the run has got where lockdown_checks waits for it, then waits until
// lockdown_checks ends its standard input.
void TellReadyThenWait() {
    constexpr char kReady = 'R';
    tally.Expect(write(3, &kReady, 1) == 1, "told lockdown_checks that the run is ready");
    char ignored = 0;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
}

// A user of group lp while another client holds the port: the claim gives up by itself, and the
// window still opens; lockdown_checks sees that it does. How long that took after the program's
// exec, at `exec` on the steady clock, is a figure: the claim's half second is the timer it sets,
// which the host's tests read. It then stays until lockdown_checks has let the holder go and
// seen who holds the port.
void RunWhilePortBusy(std::chrono::nanoseconds exec) {
    CheckWhoRuns(true);
    CheckNoRoute();
    if (OpenWindow()) {
        const auto sinceExec = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch() - exec);
        std::printf("figure: the window opened %lld ms after exec, the claim given up\n",
                    static_cast<long long>(sinceExec.count()));
        std::fflush(stdout);
        guest::CheckEveryClickRefused(tally, 1);
    }
    TellReadyThenWait();
}

// The first of two instances: holds the port from its start-up until its standard input ends.
void HoldPort() {
    CheckWhoRuns(true);
    CheckDeviceRoute();
    TellReadyThenWait();
}

// A user of group lp after root has renumbered the ports between the search and the claim: the
// port claimed is no longer at 888, so the start-up let it go and took no route.
void RunAfterRenumbering() {
    CheckWhoRuns(true);
    CheckNoRoute();
    const std::string claimant = guest::PortClaimant(kLpt1Number);
    tally.Expect(claimant == "none", "LPT1's claimant is \"" + claimant + "\": nobody");
}

}  // namespace

int main(int argc, char** argv) {
    // Outside the test guest, GuestOnlyStart.cpp has ended the process before its start-up.
    if (argc != 3) {
        std::fputs(
            "usage: lpt_guest_device_program member|outsider|busy|holder|renumbered EXEC_NS\n",
            stderr);
        return 2;
    }
    const std::string_view role = argv[1];
    const std::chrono::nanoseconds exec{std::stoll(argv[2])};
    guest::CheckCallerStateKept(tally, exec, role == "member");
    {
        platform::TApplication application;
        try {
            if (role == "member") {
                RunAsMember();
            } else if (role == "outsider") {
                RunAsOutsider();
            } else if (role == "busy") {
                RunWhilePortBusy(exec);
            } else if (role == "holder") {
                HoldPort();
            } else if (role == "renumbered") {
                RunAfterRenumbering();
            } else {
                tally.Expect(false, "unknown role " + std::string(role));
            }
        } catch (const platform::Exception& exception) {
            tally.Expect(false, "unexpected exception: " + exception.Message().toStdString());
        }
        // From here to the process's end, which lockdown_checks waits for, nothing touches LPT1:
        // not the window's end, nor the release of the device at exit.
        if (role != "holder") guest::Mark(tally, guest::TraceMark::Exit);
    }
    guest::AnnounceMarkedActions();
    return tally.Close("lpt1io as " + std::string(role));
}
