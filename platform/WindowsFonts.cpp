// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowsFonts.h"

#include <QApplication>
#include <QString>

namespace platform {

void InstallWindowsFontStandIns() {
    // Liberation Sans (Debian's fonts-liberation2) has the widths of the Windows sans-serif
    // faces; fontconfig's own choice for an unknown name is wider and clips the captions.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // A form's default face. Qt would otherwise load its own default font at start, which no
    // control shows.
    QApplication::setFont(WindowsFont(11));
}

QFont WindowsFont(int pixels, QFont::Weight weight) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace platform
