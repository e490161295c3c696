// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as lpt_guest_attack starts it, many times, with the program's file capability:
// this program links portaccess/PrivilegedStart.cpp, so its .preinit_array entry has run the
// real start-up by the time main runs. It exits 0 only if that start-up took the direct route:
// a read of LPT1's data register, outside the grant, would fault.
#include <sys/io.h>

#include <cstdint>

int main() {
    constexpr std::uint16_t kLpt1Data = 888;
    // Outside the test guest, GuestOnlyStart.cpp has ended the process before its start-up.
    static_cast<void>(inb(kLpt1Data));
    return 0;
}
