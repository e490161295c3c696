// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>
#include <string>

// Converts `text` with the project's StrToInt and with the independent reference. Returns how
// they differ, in acceptance, value or message, or nothing when they agree.
std::optional<std::string> DifferenceFromReference(const QString& text);
