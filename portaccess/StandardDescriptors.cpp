// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StandardDescriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace portaccess {
namespace {

bool IsClosed(int descriptor) { return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

// The character device 1:3, not whatever a file of that name may be.
bool IsNullDevice(int descriptor) {
    struct stat node {};
    return fstat(descriptor, &node) == 0 && S_ISCHR(node.st_mode) && node.st_rdev == makedev(1, 3);
}

}  // namespace

void OpenClosedStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (!IsClosed(descriptor)) continue;
        // Those below it are open by now, so open takes this number. Read and write both: a
        // library's warning is then written and lost, and a read finds the end at once.
        if (open("/dev/null", O_RDWR | O_NOFOLLOW) != descriptor || !IsNullDevice(descriptor)) {
            std::abort();
        }
    }
}

}  // namespace portaccess
