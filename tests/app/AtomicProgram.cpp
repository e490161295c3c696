// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loads a 16-byte value atomically, which GCC leaves to libatomic's __atomic_load_16, an IFUNC.
#include <atomic>
#include <cstdio>

namespace {

struct Pair {
    long first;
    long second;
};

std::atomic<Pair> pair{Pair{1, 2}};

}  // namespace

int main() {
    const Pair loaded = pair.load();
    std::printf("%ld %ld\n", loaded.first, loaded.second);
}
