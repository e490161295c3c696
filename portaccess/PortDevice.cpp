// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PortDevice.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace portaccess {
namespace {

int claimedDevice = -1;
std::uint16_t claimedBase = 0;

// The kernel lists each parallel port's base address in /proc/sys/dev/parport/parportN/base-addr,
// as "888\t0": the device number alone says nothing about the address.
long BaseAddressOf(int portNumber) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/sys/dev/parport/parport%d/base-addr", portNumber);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    char text[32];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return -1;
    text[length] = '\0';
    char* end = nullptr;
    const long base = std::strtol(text, &end, 10);
    return end != text ? base : -1;
}

// N of the port parportN whose base address is `base`, or -1.
int PortNumberAt(std::uint16_t base) {
    DIR* ports = opendir("/proc/sys/dev/parport");
    if (ports == nullptr) return -1;
    int found = -1;
    while (const dirent* entry = readdir(ports)) {
        int number = -1;
        char trailing = 0;
        if (std::sscanf(entry->d_name, "parport%d%c", &number, &trailing) == 1 &&
            BaseAddressOf(number) == base) {
            found = number;
            break;
        }
    }
    closedir(ports);
    return found;
}

// What is left of the caller's `timer` once the time since `started` has passed: at least a
// microsecond, so that a timer that came due meanwhile fires at once rather than never.
itimerval LeftOf(itimerval timer, const timespec& started) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr long long kMicrosecondsPerSecond = 1'000'000;
    const long long elapsed = (now.tv_sec - started.tv_sec) * kMicrosecondsPerSecond +
                              (now.tv_nsec - started.tv_nsec) / 1000;
    const long long left = std::max(
        timer.it_value.tv_sec * kMicrosecondsPerSecond + timer.it_value.tv_usec - elapsed, 1LL);
    timer.it_value.tv_sec = static_cast<time_t>(left / kMicrosecondsPerSecond);
    timer.it_value.tv_usec = static_cast<suseconds_t>(left % kMicrosecondsPerSecond);
    return timer;
}

// PPCLAIM sleeps, interruptibly, until the port is free; a timer's signal ends the wait. It is
// asked once only: after an interrupted wait the kernel keeps the device in the port's queue,
// and asking again would queue it a second time and corrupt that queue (parport_claim_or_block
// of Linux 6.1 and of 6.12 alike), which hangs the machine when the holder lets go. The timer
// repeats, in case its first signal came before the sleep began. The caller's SIGALRM handler,
// signal mask and real-time timer are its own again afterwards, and a SIGALRM that was waiting,
// blocked, waits again: unblocking it here hands it to the empty handler.
bool ClaimWithinHalfASecond(int device) {
    sigset_t pending;
    sigpending(&pending);
    const bool callersAlarmWaits = sigismember(&pending, SIGALRM) == 1;
    struct sigaction interrupt = {};
    struct sigaction previous = {};
    interrupt.sa_handler = [](int) {};  // no SA_RESTART: the signal is there to end the wait
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGALRM, &interrupt, &previous);
    // A mask inherited from whoever started the program must not keep the signal out.
    sigset_t alarmOnly, previousMask;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarmOnly, &previousMask);
    const itimerval halfASecondThenEvery100ms{{0, 100'000}, {0, 500'000}};
    const itimerval disarmed{};
    itimerval callers{};
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    setitimer(ITIMER_REAL, &halfASecondThenEvery100ms, &callers);
    const bool claimed = ioctl(device, PPCLAIM) == 0;
    setitimer(ITIMER_REAL, &disarmed, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    if (callersAlarmWaits) raise(SIGALRM);
    // Last, so that its signal finds the caller's handler and mask.
    if (timerisset(&callers.it_value)) {
        const itimerval left = LeftOf(callers, started);
        setitimer(ITIMER_REAL, &left, nullptr);
    }
    return claimed;
}

}  // namespace

bool ClaimPortDevice(std::uint16_t base) {
    const int number = PortNumberAt(base);
    if (number < 0) return false;
    char path[32];
    std::snprintf(path, sizeof path, "/dev/parport%d", number);
    const int device = open(path, O_RDWR | O_CLOEXEC);
    if (device < 0) return false;
    // ppdev binds the port by its number at the claim: one renumbered since the search would be
    // another port. Closing releases a claim, and takes a device whose wait ended out of the
    // port's queue, where the kernel would otherwise grant it the port later, behind the
    // program's back.
    if (!ClaimWithinHalfASecond(device) || BaseAddressOf(number) != base) {
        close(device);
        return false;
    }
    claimedDevice = device;
    claimedBase = base;
    return true;
}

bool PortDeviceReaches(std::uint16_t port) { return claimedDevice >= 0 && port == claimedBase; }

bool WritePortDeviceData(std::uint8_t value) {
    unsigned char data = value;
    return ioctl(claimedDevice, PPWDATA, &data) == 0;
}

std::optional<std::uint8_t> ReadPortDeviceData() {
    unsigned char data = 0;
    if (ioctl(claimedDevice, PPRDATA, &data) != 0) return std::nullopt;
    return data;
}

}  // namespace portaccess
