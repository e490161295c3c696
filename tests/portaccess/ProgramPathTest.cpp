// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's path, as its link gives it: absolute, or no grant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "NoGrantText.h"
#include "ProgramPath.h"
#include "StandardErrorOf.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramPath, AnAbsolutePathOrNoGrant) {
    char folderName[] = "/tmp/lpt1io-links-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const fs::path folder = folderName;
    fs::create_symlink("/usr/bin/sleep", folder / "absolute");
    fs::create_symlink("bin/lpt1io", folder / "relative");
    const struct {
        const char* name;
        std::string link;
        std::string path;  // empty: none read
    } cases[] = {
        {"a link to an absolute path", folder / "absolute", "/usr/bin/sleep"},
        {"a link to a relative path", folder / "relative", ""},
        {"not a link", "/usr", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portaccess::ProgramPath path{};
        bool read = false;
        const std::string said =
            StandardErrorOf([&] { read = portaccess::ReadProgramPath(c.link.c_str(), path); });
        EXPECT_EQ(read, !c.path.empty());
        if (read) {
            EXPECT_EQ(std::string(path.data()), c.path);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, NoGrantBecause(c.link + " does not say where the program is"));
        }
    }
    fs::remove_all(folder);
}

}  // namespace
