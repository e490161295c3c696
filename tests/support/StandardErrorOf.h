// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// What `run` writes on standard error, caught in a file while it runs (at most 4 KiB).
std::string StandardErrorOf(const std::function<void()>& run);
