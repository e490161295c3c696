// Preloaded into the installed program by the package test. Its initialiser runs with the
// libraries', so it reports the capabilities that any library's initialiser would run with, and
// those that a program exec'd from there starts with: one line of each on stderr.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string ReadAll(int descriptor) {
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    close(descriptor);
    return text;
}

// The four sets of a /proc/PID/status text, as "CapInh=... CapPrm=... CapEff=... CapAmb=...".
std::string CapabilitySets(const std::string& status) {
    std::string sets;
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
        const std::size_t line = status.find(std::string("\n") + set + ":");
        if (line == std::string::npos) return "incomplete";
        const std::size_t value = status.find_first_not_of(" \t", line + std::strlen(set) + 2);
        sets += std::string(set) + "=" + status.substr(value, 16) + " ";
    }
    return sets;
}

// What a program exec'd now starts with: cat's own status, as the kernel set it up.
std::string ExecdProgramsCapabilitySets() {
    int toParent[2];
    if (pipe(toParent) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        dup2(toParent[1], STDOUT_FILENO);
        // Without the environment: cat would preload this library too.
        char* noEnvironment[] = {nullptr};
        execle("/bin/cat", "cat", "/proc/self/status", static_cast<char*>(nullptr), noEnvironment);
        _exit(127);
    }
    close(toParent[1]);
    const std::string status = ReadAll(toParent[0]);
    waitpid(child, nullptr, 0);
    return CapabilitySets(status);
}

[[gnu::constructor]] void ReportCapabilities() {
    const std::string own = CapabilitySets(ReadAll(open("/proc/self/status", O_RDONLY)));
    const std::string execd = ExecdProgramsCapabilitySets();
    std::fprintf(stderr, "library initialiser: %s\nexec'd program: %s\n", own.c_str(),
                 execd.c_str());
}

}  // namespace
