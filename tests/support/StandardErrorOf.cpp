// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardErrorOf.h"

#include <unistd.h>

#include <cstdio>

std::string StandardErrorOf(const std::function<void()>& run) {
    std::FILE* captured = std::tmpfile();
    if (captured == nullptr) return "no file to catch standard error in";
    std::fflush(stderr);
    const int savedError = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    std::rewind(captured);
    char text[4096] = {};
    std::string said(text, std::fread(text, 1, sizeof text, captured));
    std::fclose(captured);
    return said;
}
