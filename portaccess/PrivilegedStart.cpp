// The program's file capability is used here and nowhere else. The dynamic loader runs
// .preinit_array entries once it has mapped and relocated every library, but before it runs any
// library's initialiser: so no library's code ever runs privileged, and the process keeps its
// secure-execution mode and stays non-dumpable, as a separate launcher could not.
#include "StartupPrivileges.h"

namespace {

void StartUpLpt1Access() {
    // The LPT1 data register, the one port the window's commands use. Which way the program
    // reaches it is not reported: each access says so when it is refused.
    portaccess::StartUpPortAccess(888);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*privilegedStart)() = StartUpLpt1Access;

}  // namespace
