// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FuzzInput.h"

QString TextFromFuzzInput(const std::uint8_t* data, std::size_t size) {
    QString text;
    for (std::size_t at = 0; at < size;) {
        const std::uint8_t lead = data[at];
        if (lead < 0x80) {
            text += QChar(lead);
            at += 1;
            continue;
        }
        // An escape needs its lead byte and two more: with a size of 3 it fits at 0 but not at 1,
        // where the text ends without it.
        if (at + 2 >= size) break;
        const auto unit = static_cast<char16_t>(data[at + 1] << 8 | data[at + 2]);
        text += QString(lead - 0x7F, QChar(unit));
        at += 3;
    }
    return text;
}
