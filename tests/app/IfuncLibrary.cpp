// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Built like libatomic: a function whose IFUNC resolver picks its code, which the library itself
// calls through its own PLT slot. When the loader binds that slot says when the resolver runs.
namespace {

int resolutions = 0;

int Chosen() { return 1; }

}  // namespace

extern "C" {

using Function = int();

Function* ResolveIfuncChoice() {
    ++resolutions;
    return Chosen;
}

[[gnu::ifunc("ResolveIfuncChoice")]] int IfuncChoice();

int CallIfuncChoice() { return IfuncChoice(); }

int IfuncResolutions() { return resolutions; }
}
