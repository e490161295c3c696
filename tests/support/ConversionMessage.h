#pragma once

#include <QString>

// The message of a rejected text, spelled out here rather than taken from the program's code.
inline QString NotAValidInteger(const QString& text) {
    return u'\'' + text + QStringLiteral("' is not a valid integer value");
}
