// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Decimal text of value, as "%d" formats it: a "-" for negatives, no padding.
inline QString IntToStr(std::int32_t value) { return QString::number(value); }

}  // namespace platform
