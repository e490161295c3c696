// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Clears every capability the process holds (effective, permitted, inheritable and ambient) and
// sets no_new_privs, so that no later exec can give one back, not even to root; and makes the
// process non-dumpable, so that no other process of the user can reach into it. System calls
// only: it runs before any library is initialised. Aborts if the system refuses: the window
// must never run privileged.
void DropPrivilegesForGood();

}  // namespace portaccess
