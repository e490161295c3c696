// Preloaded into the installed program by the package test. Its initialiser runs with the
// libraries', so it reports the capabilities that any library's initialiser would run with, and
// whether a program can be exec'd from there: one line of each on stderr.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// What becomes of an exec now: "refused: " and the error, or "ran" if the program started.
std::string ExecOutcome() {
    const pid_t child = fork();
    if (child == 0) {
        // Without the environment: a started program would preload this library too.
        char* noEnvironment[] = {nullptr};
        execle("/bin/true", "true", static_cast<char*>(nullptr), noEnvironment);
        _exit(errno != 0 ? errno : 255);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
    if (!WIFEXITED(status)) return "ended by a signal";
    if (WEXITSTATUS(status) == 0) return "ran";
    return std::string("refused: ") + std::strerror(WEXITSTATUS(status));
}

[[gnu::constructor]] void ReportCapabilities() {
    const std::string own = CapabilitySets(ReadAll(open("/proc/self/status", O_RDONLY)));
    const std::string exec = ExecOutcome();
    std::fprintf(stderr, "library initialiser: %s\nexec: %s\n", own.c_str(), exec.c_str());
}

}  // namespace
