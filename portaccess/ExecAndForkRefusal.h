// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace portaccess {

// Makes every exec and every new process fail from now on, in this process and its threads: no
// program can ever start with the port that this process holds, and no child can keep it after
// the window has gone, whatever a library does. fork, vfork and clone without CLONE_THREAD fail
// with EPERM; clone3 with ENOSYS, so that the C library falls back to clone, which still starts
// threads. Needs no_new_privs first. System calls only; aborts if the system refuses the filter.
void RefuseExecAndForkForGood();

}  // namespace portaccess
