// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Converts a decimal or hexadecimal ("$FF", "x1f", "0XfF") integer text to a 32-bit signed
// integer. Leading spaces are skipped; nothing else is.
// Throws EConvertError "'<text>' is not a valid integer value" when the text is rejected, or
// "Format result longer than 4096 characters" when that message would be too long to format.
std::int32_t StrToInt(const QString& text);

}  // namespace platform
