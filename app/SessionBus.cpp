// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// libdbus reads an empty address as none.
bool BusAddressIsGiven() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0';
}

// Where libdbus and GDBus look for the user's bus when no address is given. libdbus takes it
// only as a socket itself, not a link to one, and only if the user owns it. The program's real
// and effective uids are one, as GDBus asks of it.
bool UserBusIsRunning() {
    const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') return false;
    struct stat bus {};
    return lstat((std::string(runtimeDirectory) + "/bus").c_str(), &bus) == 0 &&
           S_ISSOCK(bus.st_mode) && bus.st_uid == getuid();
}

}  // namespace

void PreventSessionBusAutolaunch() {
    if (BusAddressIsGiven() || UserBusIsRunning()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
