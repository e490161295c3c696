// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// An i386 system call through int 0x80, which a 64-bit process may make too: its result, -errno
// on failure. The kernel returns a 32-bit value in eax, sign-extended here.
inline long I386SystemCall(long number, long b = 0, long c = 0, long d = 0, long si = 0,
                           long di = 0) {
    long result = 0;
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "a"(number), "b"(b), "c"(c), "d"(d), "S"(si), "D"(di)
                 : "memory", "r8", "r9", "r10", "r11");
    return static_cast<int>(result);
}
