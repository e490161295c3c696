// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which folders may hold a program that is granted the port: made here as root, in a scratch
// folder under /run, whose own folders are root's alone, or as the root of a mount namespace.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "NoGrantText.h"
#include "ProgramFolders.h"
#include "StandardErrorOf.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// What `ProgramFoldersAreRootOnly` answers for a program at `program`, and what it printed.
struct Verdict {
    bool rootOnly = false;
    std::string said;
};

Verdict Judge(const fs::path& program) {
    portaccess::ProgramPath path{};
    program.string().copy(path.data(), path.size() - 1);
    Verdict verdict;
    verdict.said =
        StandardErrorOf([&] { verdict.rootOnly = portaccess::ProgramFoldersAreRootOnly(path); });
    return verdict;
}

TEST(ProgramFolders, OnlyFoldersThatRootAloneMayChangeHoldAProgramWithTheGrant) {
    if (geteuid() != 0) GTEST_SKIP() << "making folders of root's and of others needs root";
    char scratchName[] = "/run/lpt1io-folders-XXXXXX";
    ASSERT_NE(mkdtemp(scratchName), nullptr);
    const fs::path scratch = scratchName;
    chmod(scratch.c_str(), 0755);
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;
        bool rootOnly;
    } cases[] = {
        {"root's, 0755", 0755, 0, true},
        {"root's, 0555", 0555, 0, true},
        {"every user's, 1777", 01777, 0, false},
        {"group-writable, 0775", 0775, 0, false},
        {"others may write, 0757", 0757, 0, false},
        {"a user's own, 0755", 0755, kNobody, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch / "folder";
        fs::create_directory(folder);
        fs::create_directory(folder / "bin");
        ASSERT_EQ(chmod((folder / "bin").c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        // As its own folder, and as the folder above the program's.
        for (const fs::path& program : {folder / "lpt1io", folder / "bin" / "lpt1io"}) {
            SCOPED_TRACE(program);
            const Verdict verdict = Judge(program);
            EXPECT_EQ(verdict.rootOnly, c.rootOnly);
            if (c.rootOnly) {
                EXPECT_EQ(verdict.said, "");
            } else {
                EXPECT_EQ(verdict.said, NoGrantBecause(folder.string() +
                                                       " may be changed by users other than root"));
            }
        }
        fs::remove_all(folder);
    }
    fs::remove(scratch);
}

// The verdict on a program at /bin/lpt1io under a root of its own, a file system whose top
// folder has `mode`, in a child that has a private mount namespace and has entered that root;
// nullopt where the kernel lets it make no such root.
std::optional<Verdict> JudgeUnderRootWithMode(mode_t mode) {
    int results[2];
    if (pipe(results) != 0) return std::nullopt;
    char rootName[] = "/tmp/lpt1io-root-XXXXXX";
    if (mkdtemp(rootName) == nullptr) {
        close(results[0]);
        close(results[1]);
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(results[0]);
        const std::string root = rootName;
        char options[16];
        std::snprintf(options, sizeof options, "mode=%o", static_cast<unsigned>(mode));
        // The program's folder is root's alone; tmpfile() needs a /tmp.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("lpt1io-root", root.c_str(), "tmpfs", 0, options) != 0 ||
            mkdir((root + "/bin").c_str(), 0755) != 0 ||
            mkdir((root + "/tmp").c_str(), 01777) != 0 || chroot(root.c_str()) != 0 ||
            chdir("/") != 0) {
            _exit(1);
        }
        const Verdict verdict = Judge("/bin/lpt1io");
        const std::string result = (verdict.rootOnly ? "1" : "0") + verdict.said;
        _exit(write(results[1], result.data(), result.size()) == static_cast<ssize_t>(result.size())
                  ? 0
                  : 1);
    }
    close(results[1]);
    std::string result;
    char buffer[256];
    for (ssize_t got; (got = read(results[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, got);
    close(results[0]);
    int status = -1;
    waitpid(child, &status, 0);
    rmdir(rootName);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.empty()) return std::nullopt;
    return Verdict{result[0] == '1', result.substr(1)};
}

// The last folder counts too: a root that others may change, as a chroot or a container's can be.
TEST(ProgramFolders, ARootThatUsersOtherThanRootMayChangeHoldsNoProgramWithTheGrant) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace and a root of the test's own need root";
    const struct {
        const char* name;
        mode_t mode;
        bool rootOnly;
    } cases[] = {
        {"root's, 0755", 0755, true},
        {"every user's, 1777", 01777, false},
        {"others may write, 0757", 0757, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Verdict> verdict = JudgeUnderRootWithMode(c.mode);
        if (!verdict) GTEST_SKIP() << "the kernel lets this test make no root of its own";
        EXPECT_EQ(verdict->rootOnly, c.rootOnly);
        EXPECT_EQ(verdict->said,
                  c.rootOnly ? "" : NoGrantBecause("/ may be changed by users other than root"));
    }
}

TEST(ProgramFolders, ARefusalWhereAFolderCannotBeExamined) {
    const Verdict verdict = Judge("/nonexistent/lpt1io");
    EXPECT_FALSE(verdict.rootOnly);
    EXPECT_EQ(verdict.said, NoGrantBecause("/nonexistent cannot be examined"));
}

}  // namespace
