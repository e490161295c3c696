// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramFolders.h"

#include <sys/stat.h>

#include <cstring>

#include "NoGrantNotice.h"

namespace portaccess {
namespace {

// Group and others are masked out alike: with an access ACL, the group bits are its mask, which
// bounds what every named user and group may do.
bool IsRootOnly(const char* folder) {
    struct stat status {};
    if (stat(folder, &status) != 0) {
        SayNoGrantBecause(folder, " cannot be examined");
        return false;
    }
    if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        SayNoGrantBecause(folder, " may be changed by users other than root");
        return false;
    }
    return true;
}

}  // namespace

bool ProgramFoldersAreRootOnly(ProgramPath path) {
    // The kernel gives the path with every symbolic link resolved: each folder in turn, by
    // cutting off the last name, down to the root.
    char* slash = nullptr;
    while ((slash = std::strrchr(path.data(), '/')) != path.data()) {
        *slash = '\0';
        if (!IsRootOnly(path.data())) return false;
    }
    return IsRootOnly("/");
}

}  // namespace portaccess
