// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace guest {

// How a child ended, for a check's message: "signal N" or "status N", from its wait status.
std::string ChildEnding(int waitStatus);

}  // namespace guest
