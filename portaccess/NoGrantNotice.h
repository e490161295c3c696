// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace portaccess {

// Says on standard error why the start-up step asks for no direct port access: "lpt1io: ",
// `subject`, `reason`, ", so it does not ask for direct port access". System calls only.
void SayNoGrantBecause(const char* subject, const char* reason);

}  // namespace portaccess
