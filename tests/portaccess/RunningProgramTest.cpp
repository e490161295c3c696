// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the file that a program's link names is still the running program, for a running copy
// of a program and what an upgrade or an administrator may do to its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "NoGrantText.h"
#include "ProgramPath.h"
#include "RunningCopy.h"
#include "RunningProgram.h"
#include "StandardErrorOf.h"

namespace {

struct Verdict {
    bool running = false;
    std::string said;
};

Verdict Judge(const std::string& programLink) {
    Verdict verdict;
    verdict.said = StandardErrorOf([&] {
        portaccess::ProgramPath path{};
        verdict.running = portaccess::ReadProgramPath(programLink.c_str(), path) &&
                          portaccess::NamesTheRunningProgram(programLink.c_str(), path);
    });
    return verdict;
}

TEST(RunningProgram, OnlyTheFileThatIsStillTheRunningProgram) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    const std::string file = "/tmp/bin/program";
    const struct {
        const char* name;
        std::function<bool(RunningCopy&)> change;
        std::string said;  // empty: still the running program
    } cases[] = {
        {"left as it was", [](RunningCopy&) { return true; }, ""},
        {"replaced as dpkg does", &RunningCopy::Replace,
         NoGrantBecause(file + " (deleted) is no longer the running program")},
        {"removed", &RunningCopy::Remove,
         NoGrantBecause(file + " (deleted) is no longer the running program")},
        // The name is unchanged, without " (deleted)": only the file tells.
        {"another file mounted over its name", &RunningCopy::Cover,
         NoGrantBecause(file + " is no longer the running program")},
        // Only the device tells.
        {"a file of its inode number on another device at its name",
         &RunningCopy::CoverWithSameInodeNumber,
         NoGrantBecause(file + " is no longer the running program")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningCopy copy;
        ASSERT_TRUE(copy.Running());
        ASSERT_TRUE(c.change(copy));
        const Verdict verdict = Judge(copy.ProgramLink());
        EXPECT_EQ(verdict.running, c.said.empty());
        EXPECT_EQ(verdict.said, c.said);
    }
}

}  // namespace
