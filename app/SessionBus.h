// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Keeps D-Bus from starting a session bus for the program. With no bus to connect to, libdbus and
// GDBus autolaunch dbus-launch and a dbus-daemon, which would inherit the port grant and outlive
// the window. So where the desktop gives no bus address and no user bus is running, the address
// is set to one that neither of them autolaunches. Call it before Qt or any thread starts.
void PreventSessionBusAutolaunch();
