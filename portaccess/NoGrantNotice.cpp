// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoGrantNotice.h"

#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

namespace portaccess {

void SayNoGrantBecause(const char* subject, const char* reason) {
    constexpr char kStart[] = "lpt1io: ";
    constexpr char kEnd[] = ", so it does not ask for direct port access\n";
    iovec parts[] = {{const_cast<char*>(kStart), sizeof kStart - 1},
                     {const_cast<char*>(subject), std::strlen(subject)},
                     {const_cast<char*>(reason), std::strlen(reason)},
                     {const_cast<char*>(kEnd), sizeof kEnd - 1}};
    // Nothing to do about a standard error that cannot be written.
    [[maybe_unused]] const ssize_t written = writev(STDERR_FILENO, parts, 4);
}

}  // namespace portaccess
