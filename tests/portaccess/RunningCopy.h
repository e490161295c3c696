// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>

// A running copy of a system program, in a folder whose folders are root's alone, for the
// start-up's look at whether a program's file is still the running one. The process enters a
// mount namespace of its own for the copy's life, with a fresh tmpfs of root's on /tmp, so the
// machine's folders are left alone; needs root.
class RunningCopy {
public:
    RunningCopy();
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    bool Running() const { return process_ > 0; }
    // The kernel's link to it, as /proc/self/exe is to the program.
    std::string ProgramLink() const;

    // What may become of its file: a new one written beside it and renamed over it, as dpkg
    // does; the file removed; another file mounted over its name, which keeps it; a fresh file
    // system mounted over its folder, with a file of the copy's inode number at its name.
    bool Replace();
    bool Remove();
    bool Cover();
    bool CoverWithSameInodeNumber();

private:
    int ownNamespace_ = -1;
    int ownFolder_ = -1;
    std::string file_ = "/tmp/bin/program";
    pid_t process_ = -1;
};
