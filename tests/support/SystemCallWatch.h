// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <linux/seccomp.h>

#include <initializer_list>

// A seccomp supervisor's pieces, for tests that watch a child's system calls: the child installs
// the filter and sends its end over a Unix socket; the test receives it and answers each call.

// Installs a filter that hands each call in `watched` to a supervisor and lets every other call
// run; returns the supervisor's end, or -1 with errno set. It sets no_new_privs first, which lets
// a caller without CAP_SYS_ADMIN install it.
int WatchSystemCalls(std::initializer_list<int> watched);

// The same without no_new_privs, for a caller with CAP_SYS_ADMIN: a program that the caller then
// executes still gains its file capabilities.
int WatchSystemCallsKeepingFileCapabilities(std::initializer_list<int> watched);

void SendDescriptor(int socket, int descriptor);
// The descriptor that came, or -1.
int ReceiveDescriptor(int socket);

// Waits for the child's next watched call; false once the child is gone, or after a wait that
// only a hang takes.
bool ReceiveNextCall(int listener, seccomp_notif& call);
