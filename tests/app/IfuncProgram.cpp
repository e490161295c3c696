// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Says how many times its library's IFUNC resolver had run when its .preinit_array entry ran,
// where the program's privileged start-up step would run, and whether it ran in
// secure-execution mode.
#include <sys/auxv.h>

#include <cstdio>

extern "C" int CallIfuncChoice();
extern "C" int IfuncResolutions();

namespace {

int beforeStartUp = -1;

void RecordResolutions(int, char**, char**) { beforeStartUp = IfuncResolutions(); }

using PreinitEntry = void (*)(int, char**, char**);
[[gnu::used, gnu::section(".preinit_array")]] PreinitEntry recordResolutions = RecordResolutions;

}  // namespace

int main() {
    CallIfuncChoice();
    std::printf("AT_SECURE=%lu, resolutions before the start-up step: %d, in all: %d\n",
                getauxval(AT_SECURE), beforeStartUp, IfuncResolutions());
}
