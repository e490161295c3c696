// Linked before app/PrivilegedStart.cpp into a guest program that runs the real program's
// start-up: its .preinit_array entry comes first, so that outside the test guest the process
// ends before that start-up asks for a port or claims a port's device. It runs before any
// library is initialised, so it makes system calls alone.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// The guard of InGuest.h, without the C++ library: whether the kernel's command line holds the
// word "lpt1io.guest".
bool CommandLineMarksTestGuest() {
    const int file = open("/proc/cmdline", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char text[4096];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return false;
    text[length] = '\0';
    constexpr char kWord[] = "lpt1io.guest";
    for (const char* at = text; (at = std::strstr(at, kWord)) != nullptr; at += sizeof kWord - 1) {
        const bool startsWord = at == text || at[-1] == ' ';
        const char after = at[sizeof kWord - 1];
        if (startsWord && (after == ' ' || after == '\n' || after == '\0')) return true;
    }
    return false;
}

void RefuseOutsideTestGuest() {
    if (CommandLineMarksTestGuest()) return;
    constexpr char kRefusal[] = "lpt1io guest program: not inside the test guest; doing nothing\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kRefusal, sizeof kRefusal - 1);
    _exit(2);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*guestOnlyStart)() = RefuseOutsideTestGuest;

}  // namespace
