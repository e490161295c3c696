#include "ChildEnding.h"

#include <sys/wait.h>

namespace guest {

std::string ChildEnding(int waitStatus) {
    return WIFSIGNALED(waitStatus) ? "signal " + std::to_string(WTERMSIG(waitStatus))
                                   : "status " + std::to_string(WEXITSTATUS(waitStatus));
}

}  // namespace guest
