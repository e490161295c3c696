// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CallerState.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace guest {
namespace {

constexpr std::chrono::seconds kTimerDue{1000};
constexpr std::chrono::seconds kTimerInterval{7};
// How far the timer may be from due: a minute, beyond any pause of a busy host between the
// clock's reading and the timer's, and far short of the thousand seconds by which a timer lost,
// or the claim's own left in its place, is off. That the claim takes the time it waited off the
// timer, the host's ClaimTimer test shows.
constexpr std::chrono::seconds kTimerSlack{60};

sigset_t CallersMask() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGALRM);
    sigaddset(&mask, SIGUSR1);
    return mask;
}

bool SameMask(const sigset_t& a, const sigset_t& b) {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&a, signal) != sigismember(&b, signal)) return false;
    }
    return true;
}

std::chrono::microseconds Duration(const timeval& value) {
    return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
}

}  // namespace

bool LeaveCallerState(bool alarmPending) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const sigset_t mask = CallersMask();
    const itimerval timer{{kTimerInterval.count(), 0}, {kTimerDue.count(), 0}};
    // Blocked, the signal stays pending though its action is to ignore it.
    return sigaction(SIGALRM, &ignore, nullptr) == 0 &&
           sigprocmask(SIG_SETMASK, &mask, nullptr) == 0 &&
           (!alarmPending || kill(getpid(), SIGALRM) == 0) &&
           setitimer(ITIMER_REAL, &timer, nullptr) == 0;
}

void CheckCallerStateKept(CheckTally& tally, std::chrono::nanoseconds exec, bool alarmPending) {
    itimerval timer{};
    getitimer(ITIMER_REAL, &timer);
    const std::chrono::nanoseconds sinceExec =
        std::chrono::steady_clock::now().time_since_epoch() - exec;
    sigset_t mask, pending;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    sigpending(&pending);
    struct sigaction alarm = {};
    sigaction(SIGALRM, nullptr, &alarm);

    tally.Expect(SameMask(mask, CallersMask()),
                 "the signal mask is the caller's, SIGALRM and SIGUSR1 blocked");
    tally.Expect(alarm.sa_handler == SIG_IGN, "SIGALRM is still ignored, as the caller left it");
    if (alarmPending) {
        tally.Expect(sigismember(&pending, SIGALRM) == 1,
                     "the SIGALRM that was pending at exec is still pending");
    } else {
        tally.Expect(sigismember(&pending, SIGALRM) == 0, "no SIGALRM is left pending");
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Duration(timer.it_value));
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(kTimerDue - sinceExec);
    const auto off = left > due ? left - due : due - left;
    tally.Expect(timerisset(&timer.it_value) && off <= kTimerSlack &&
                     Duration(timer.it_interval) == kTimerInterval,
                 "the caller's real-time timer is still armed: due in " +
                     std::to_string(left.count()) + " ms, as set before exec " +
                     std::to_string(due.count()) + " ms, every " +
                     std::to_string(Duration(timer.it_interval).count() / 1000) + " ms");
}

}  // namespace guest
