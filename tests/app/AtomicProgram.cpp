// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Adds to a 16-byte counter atomically, which GCC and clang alike leave to libatomic's
// __atomic_fetch_add_16, an IFUNC. A 16-byte load will not do: clang 14 calls libatomic's generic
// __atomic_load for it, which is no IFUNC.
#include <cstdio>

namespace {

__extension__ using Counter = unsigned __int128;

alignas(sizeof(Counter)) Counter counter = 1;
// Reached through a pointer read from a volatile object, the counter could be any object to the
// optimiser, so no optimiser can fold the call away.
Counter* volatile counter_address = &counter;

}  // namespace

int main() {
    const Counter before = __atomic_fetch_add(counter_address, 1, __ATOMIC_SEQ_CST);
    std::printf("%lu\n", static_cast<unsigned long>(before));
}
