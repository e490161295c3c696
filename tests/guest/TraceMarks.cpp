// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TraceMarks.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace guest {
namespace {

int markedActions = 0;

constexpr const char* MarkName(TraceMark mark) {
    switch (mark) {
        case TraceMark::OneWrite:
            return "W";
        case TraceMark::OneRead:
            return "R";
        case TraceMark::NoAccess:
            return "N";
        case TraceMark::Claim:
            return "Claim";
        case TraceMark::Exit:
            return "Exit";
        case TraceMark::End:
            return "End";
    }
    return "?";
}

}  // namespace

void Mark(CheckTally& tally, TraceMark mark) {
    std::printf("trace mark: %s\n", MarkName(mark));
    std::fflush(stdout);
    if (tcdrain(STDOUT_FILENO) != 0) {
        tally.Expect(false, std::string("cannot drain the console after trace mark ") +
                                MarkName(mark) + ": " + std::strerror(errno));
    }
    if (mark != TraceMark::End) ++markedActions;
}

void Marked(CheckTally& tally, TraceMark expected, const std::function<void()>& action) {
    Mark(tally, expected);
    action();
}

void AnnounceMarkedActions() {
    std::printf("trace marks: %d actions\n", markedActions);
    std::fflush(stdout);
}

}  // namespace guest
