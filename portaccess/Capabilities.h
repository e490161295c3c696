// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Makes the process non-dumpable, so that no other process of the user can ptrace it or take a
// descriptor of its with pidfd_getfd: neither an exec of the program's file nor one without the
// capability can be relied on for that (see README.md). A system call only; aborts if the system
// refuses.
void MakeNonDumpable();

// Makes CAP_SYS_RAWIO the one capability effective and permitted, for the port grant: the
// program's file gives it permitted only, since the kernel refuses to start a file whose
// capabilities are effective wherever the bounding set lacks one of them. False where it is not
// permitted; nothing else changes then. A system call only, like the drop.
bool RaisePortCapability();

// Clears every capability the process holds (effective, permitted, inheritable and ambient) and
// sets no_new_privs, so that no later exec can give one back, not even to root. System calls
// only: it runs before any library is initialised. Aborts if the system refuses: the window
// must never run privileged.
void DropPrivilegesForGood();

}  // namespace portaccess
