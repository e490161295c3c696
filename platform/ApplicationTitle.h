// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace platform {

// The title an application gets by default from its executable: the file name without its
// directory, cut at its first ".", with every character after the first in lower case.
// "/opt/LPTTEST.EXE" gives "Lpttest".
QString DefaultApplicationTitle(const QString& executablePath);

}  // namespace platform
