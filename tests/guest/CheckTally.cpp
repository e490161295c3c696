// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CheckTally.h"

#include <cstdio>

namespace guest {

void CheckTally::Expect(bool passed, const std::string& what) {
    // The conditional yields the member itself, not a copy, so the increment is kept.
    ++(passed ? passed_ : failed_);
    std::printf("%s %s\n", passed ? "ok  " : "FAIL", what.c_str());
    // Flushed line by line, so that a check's result is out even if the program dies in the next
    // one.
    std::fflush(stdout);
}

int CheckTally::Close(const std::string& startedProgram) const {
    const std::string prefix = startedProgram.empty() ? "" : startedProgram + ": ";
    std::printf("%s%d passed, %d failed\n", prefix.c_str(), passed_, failed_);
    std::fflush(stdout);
    return failed_ == 0 ? 0 : 1;
}

}  // namespace guest
