// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ApplicationTitle.h"

namespace platform {

QString DefaultApplicationTitle(const QString& executablePath) {
    const QString fileName = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const QString stem = fileName.left(fileName.indexOf(u'.'));
    return stem.left(1) + stem.mid(1).toLower();
}

}  // namespace platform
