// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a test waits for what a window system or an emulated PC does: five minutes, which a
// busy machine never takes and only a hang does. Qt Test's own default, five seconds, a loaded
// machine can exceed with nothing wrong.
inline constexpr int kHangBoundMilliseconds = 300'000;
