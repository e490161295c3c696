#include "InGuest.h"

#include <fstream>
#include <string>

namespace guest {

bool RunningInTestGuest() {
    std::ifstream commandLine("/proc/cmdline");
    std::string word;
    while (commandLine >> word) {
        if (word == "lpt1io.guest") return true;
    }
    return false;
}

}  // namespace guest
