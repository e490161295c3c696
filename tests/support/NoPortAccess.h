// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

// For tests that link the real port: a port instruction must never run on the machine that
// runs the tests, so they give up every grant and capability before any access.

// True when this process holds no capability in any of its four sets.
bool HoldsNoCapability();

// True when CAP_SYS_RAWIO, which port access needs, is in this process's effective set.
bool HoldsCapSysRawio();

// Revokes the LPT1 grant and drops every capability; true when nothing is left.
bool LoseAllPortAccess();

// Becomes `user`, not root, holding CAP_SYS_RAWIO permitted and nothing in effect, as exec leaves
// a user started from a file with cap_sys_rawio=p; true on success. Needs CAP_SETUID and
// CAP_SYS_RAWIO. It leaves a grant within reach: on this machine only where a supervisor answers
// ioperm, as in the start-up order test.
bool BecomeUserWithCapSysRawioPermitted(uid_t user);
