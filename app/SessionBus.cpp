#include "SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// Where libdbus and GDBus look for the user's bus when no address is given.
bool UserBusIsRunning() {
    const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') return false;
    struct stat bus {};
    return stat((std::string(runtimeDirectory) + "/bus").c_str(), &bus) == 0 &&
           S_ISSOCK(bus.st_mode);
}

}  // namespace

void PreventSessionBusAutolaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || UserBusIsRunning()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}
