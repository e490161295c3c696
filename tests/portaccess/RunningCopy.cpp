// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningCopy.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A program that every Debian system has, which waits until it is ended.
constexpr char kOriginal[] = "/usr/bin/sleep";

bool CopyOriginal(const std::string& to) {
    std::error_code error;
    return fs::copy_file(kOriginal, to, error) && chmod(to.c_str(), 0755) == 0;
}

}  // namespace

RunningCopy::RunningCopy() {
    ownNamespace_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    ownFolder_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ownNamespace_ < 0 || ownFolder_ < 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("lpt1io-running-copy", "/tmp", "tmpfs", 0, "mode=0755") != 0 ||
        mkdir("/tmp/bin", 0755) != 0 || !CopyOriginal(file_)) {
        return;
    }
    // Its exec closes the pipe: then /proc/PID/exe leads to the copy, no longer to this program.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl(file_.c_str(), "sleep", "infinity", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(started[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t execed = read(started[0], &byte, 1);
    close(started[0]);
    if (child > 0) process_ = child;
}

RunningCopy::~RunningCopy() {
    if (process_ > 0) {
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
    }
    // Entering a mount namespace makes its root the working folder.
    if (ownNamespace_ >= 0) {
        setns(ownNamespace_, CLONE_NEWNS);
        close(ownNamespace_);
    }
    if (ownFolder_ >= 0) {
        [[maybe_unused]] const int back = fchdir(ownFolder_);
        close(ownFolder_);
    }
}

std::string RunningCopy::ProgramLink() const {
    return "/proc/" + std::to_string(process_) + "/exe";
}

bool RunningCopy::Replace() {
    const std::string written = file_ + ".new";
    return CopyOriginal(written) && std::rename(written.c_str(), file_.c_str()) == 0;
}

bool RunningCopy::Remove() { return unlink(file_.c_str()) == 0; }

bool RunningCopy::Cover() {
    const std::string other = file_ + ".other";
    return CopyOriginal(other) &&
           mount(other.c_str(), file_.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool RunningCopy::CoverWithSameInodeNumber() {
    struct stat running {};
    const std::string folder = fs::path(file_).parent_path();
    if (stat(ProgramLink().c_str(), &running) != 0 ||
        mount("lpt1io-same-inode-number", folder.c_str(), "tmpfs", 0, "mode=0755") != 0) {
        return false;
    }
    // tmpfs numbers the inodes of each of its file systems from the first: copies are made until
    // one has the running copy's number, then it takes the name.
    for (int made = 0;; ++made) {
        const std::string other = file_ + "." + std::to_string(made);
        struct stat copy {};
        if (!CopyOriginal(other) || stat(other.c_str(), &copy) != 0 ||
            copy.st_ino > running.st_ino) {
            return false;
        }
        if (copy.st_ino == running.st_ino) {
            return copy.st_dev != running.st_dev && std::rename(other.c_str(), file_.c_str()) == 0;
        }
    }
}
