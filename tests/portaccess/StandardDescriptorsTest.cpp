// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up's first step on this machine, in a child process: each closed descriptor among
// 0, 1 and 2 becomes /dev/null, and an open one is left as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "StandardDescriptors.h"

namespace {

// What one of the three descriptors is: "null", "other" for any other open file, or "closed".
std::string Kind(int descriptor) {
    struct stat node {};
    if (fstat(descriptor, &node) != 0) return "closed";
    return S_ISCHR(node.st_mode) && node.st_rdev == makedev(1, 3) ? "null" : "other";
}

// In a child whose descriptors 0, 1 and 2 are a pipe's ends but those in `closed`, runs the
// step and returns what each of the three then is, e.g. "other other null".
std::string KindsAfterStep(const std::vector<int>& closed) {
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], 0) < 0 || dup2(ends[1], 1) < 0 ||
            dup2(ends[1], 2) < 0) {
            _exit(1);
        }
        for (int descriptor : closed) close(descriptor);
        portaccess::OpenClosedStandardDescriptors();
        const std::string kinds = Kind(0) + " " + Kind(1) + " " + Kind(2);
        _exit(write(result[1], kinds.data(), kinds.size()) == static_cast<ssize_t>(kinds.size())
                  ? 0
                  : 1);
    }
    close(result[1]);
    char text[64] = {};
    const ssize_t length = read(result[0], text, sizeof text - 1);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || length <= 0) return "child failed";
    return text;
}

TEST(StandardDescriptors, EachClosedOneBecomesDevNullAndAnOpenOneStays) {
    const struct {
        const char* name;
        std::vector<int> closed;
        const char* expected;
    } cases[] = {
        {"none closed", {}, "other other other"},
        {"standard error closed", {2}, "other other null"},
        {"standard input closed", {0}, "null other other"},
        {"all three closed", {0, 1, 2}, "null null null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindsAfterStep(c.closed), c.expected);
    }
}

}  // namespace
