// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace guest {
namespace {

// The kernel marks its own threads with this bit of the flags in /proc/PID/stat.
constexpr unsigned long kKernelThread = 0x00200000;  // PF_KTHREAD

std::string ReadWhole(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    std::string text;
    char chunk[512];
    ssize_t length = 0;
    while ((length = read(file, chunk, sizeof chunk)) > 0) text.append(chunk, length);
    close(file);
    return text;
}

// "PID (NAME)" for a process that is not a kernel thread, or empty; a process that ended
// meanwhile has no stat file any more.
std::string UserProcess(const char* pid) {
    const std::string stat = ReadWhole(std::string("/proc/") + pid + "/stat");
    // The name, in parentheses, may hold spaces and parentheses itself.
    const auto nameStart = stat.find('('), nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart)
        return {};
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state, parent, group, session, terminal, terminalGroup;
    unsigned long flags = 0;
    if (!(fields >> state >> parent >> group >> session >> terminal >> terminalGroup >> flags))
        return {};
    if ((flags & kKernelThread) != 0) return {};
    return std::string(pid) + " " + stat.substr(nameStart, nameEnd - nameStart + 1);
}

}  // namespace

std::string OtherProcesses(pid_t self) {
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return "(/proc unreadable)";
    std::string found;
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == 1 || pid == self) continue;
        const std::string process = UserProcess(entry->d_name);
        if (process.empty()) continue;
        found += (found.empty() ? "" : ", ") + process;
    }
    closedir(processes);
    return found;
}

void CheckForkRefused(CheckTally& tally) {
    std::fflush(stdout);  // a child must not print what is buffered here a second time
    const pid_t child = fork();
    if (child == 0) _exit(0);
    const int error = errno;
    if (child > 0) waitpid(child, nullptr, 0);
    tally.Expect(child < 0 && error == EPERM,
                 std::string("a fork after start-up fails with EPERM: ") +
                     (child < 0 ? std::strerror(error) : "it made a child"));
}

std::string PortClaimant(int number) {
    std::string text =
        ReadWhole("/proc/sys/dev/parport/parport" + std::to_string(number) + "/devices/active");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "(unreadable)" : text;
}

}  // namespace guest
