// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace guest {

// Counts the guest's checks and prints one line per check on the serial console, then the
// closing line "N passed, N failed" that the host reads its verdict from.
class CheckTally {
public:
    // `what` says what was checked and what was seen.
    void Expect(bool passed, const std::string& what);
    // Prints the closing line; the exit status for the guest program. A program that another
    // guest program starts names itself in its closing line, so that only the first program's
    // line is the host's verdict; the first one checks how the other ended.
    int Close(const std::string& startedProgram = "") const;

private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace guest
