/*
 * An empty capability state from cap_init replaces the process's sets, then the ambient set is
 * cleared; any failed step aborts.
 */
#include "Capabilities.h"

#include <sys/capability.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

void DropAllCapabilities() {
    cap_t none = cap_init();
    const bool dropped = none != nullptr && cap_set_proc(none) == 0 && cap_reset_ambient() == 0;
    cap_free(none);
    if (!dropped) {
        std::perror("lpt1io: cannot drop capabilities");
        std::abort();
    }
}

}  // namespace platform
