// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The line the start-up step writes where it asks for no direct port access, and why.
inline std::string NoGrantBecause(const std::string& what) {
    return "lpt1io: " + what + ", so it does not ask for direct port access\n";
}
