// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The message of a rejected text, spelled out here rather than taken from the program's code.
inline QString NotAValidInteger(const QString& text) {
    return u'\'' + text + QStringLiteral("' is not a valid integer value");
}
