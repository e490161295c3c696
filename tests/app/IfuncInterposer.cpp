// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own IfuncChoice, which comes first in the loader's search order: the library's
// PLT slot binds to it, and the library's resolver never runs.
extern "C" int IfuncChoice() { return 2; }
