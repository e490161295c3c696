// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <ostream>

// Lets GoogleTest print a QString readably (long texts are cut) when an expectation fails.
inline void PrintTo(const QString& text, std::ostream* out) {
    constexpr qsizetype kShown = 80;
    *out << '"' << text.left(kShown).toStdString() << (text.size() > kShown ? "...\"" : "\"")
         << " (" << text.size() << " code units)";
}
