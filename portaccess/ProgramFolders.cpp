// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramFolders.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool ProgramFoldersAreRootOnly(const char* programLink) {
    char path[PATH_MAX];
    const ssize_t length = readlink(programLink, path, sizeof path - 1);
    if (length <= 0 || path[0] != '/') {
        SayNoGrantBecause(programLink, " does not say where the program is");
        return false;
    }
    path[length] = '\0';
    // The kernel gives the path with every symbolic link resolved: each folder in turn, by
    // cutting off the last name, down to the root.
    char* slash = nullptr;
    while ((slash = std::strrchr(path, '/')) != path) {
        *slash = '\0';
        if (!IsRootOnly(path)) return false;
    }
    return IsRootOnly("/");
}

}  // namespace portaccess
