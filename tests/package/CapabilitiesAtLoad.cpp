// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into the installed program by the package test. Its initialiser runs with the
// libraries', so it reports the capabilities that any library's initialiser would run with, and
// what becomes of each system call that would start a process or a program from there: one line
// of each on stderr. The start-up step has already run, so the calls are made right here; a
// child that starts all the same ends at once.
#include <fcntl.h>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// "refused: " and the error of a call that would have started a process, or "ran" if it did.
std::string Outcome(long child, int error) {
    if (child < 0) return std::string("refused: ") + std::strerror(error);
    waitpid(static_cast<pid_t>(child), nullptr, 0);
    return "ran";
}

// Each way to start a process, as a system call of its own rather than the C library's fork,
// which takes clone.
std::string ForkOutcome() {
    const long child = syscall(SYS_fork);
    if (child == 0) _exit(0);
    return Outcome(child, errno);
}

std::string CloneOutcome() {
    const long child = syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0);
    if (child == 0) _exit(0);
    return Outcome(child, errno);
}

std::string Clone3Outcome() {
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    const long child = syscall(SYS_clone3, &arguments, sizeof arguments);
    if (child == 0) _exit(0);
    return Outcome(child, errno);
}

// A vfork child shares the caller's stack: it must end in the function that called vfork.
std::string VforkOutcome() {
    const pid_t child = vfork();
    if (child == 0) _exit(0);
    return Outcome(child, errno);
}

// Of a file that does not exist: the kernel would say so, so "refused: Operation not
// permitted" is the answer of a filter, and nothing can start whatever the answer.
std::string ExecOutcome() {
    char* noArguments[] = {nullptr};
    execve("/nonexistent/lpt1io-exec-probe", noArguments, noArguments);
    return std::string("refused: ") + std::strerror(errno);
}

[[gnu::constructor]] void ReportCapabilities() {
    const std::string own = CapabilitySets(ReadAll(open("/proc/self/status", O_RDONLY)));
    std::fprintf(stderr, "library initialiser: %s\n", own.c_str());
    std::fprintf(stderr, "fork: %s\n", ForkOutcome().c_str());
    std::fprintf(stderr, "vfork: %s\n", VforkOutcome().c_str());
    std::fprintf(stderr, "clone: %s\n", CloneOutcome().c_str());
    std::fprintf(stderr, "clone3: %s\n", Clone3Outcome().c_str());
    std::fprintf(stderr, "exec: %s\n", ExecOutcome().c_str());
}

}  // namespace
