// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StrToIntDifferential.h"

#include <string_view>

#include "Exception.h"
#include "StrToInt.h"
#include "StrToIntReference.h"

namespace {

// A short, printable rendering of a text: ASCII as is, every other code unit as \uXXXX.
std::string Printable(QStringView text) {
    constexpr qsizetype kShown = 120;
    std::string shown;
    for (const QChar c : text.left(kShown)) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F) {
            shown += static_cast<char>(unit);
        } else {
            shown += QStringLiteral("\\u%1").arg(unsigned{unit}, 4, 16, QChar(u'0')).toStdString();
        }
    }
    if (text.size() > kShown) shown += "...";
    return '"' + shown + "\" (" + std::to_string(text.size()) + " code units)";
}

std::string Describe(std::optional<std::int32_t> value, QStringView message) {
    if (value) return "accepted as " + std::to_string(*value);
    return "rejected with " + Printable(message);
}

struct ProjectOutcome {
    std::optional<std::int32_t> value;
    QString message;
};

ProjectOutcome ConvertWithTheProjects(const QString& text) {
    try {
        return {platform::StrToInt(text), {}};
    } catch (const platform::EConvertError& error) {
        return {std::nullopt, error.Message()};
    }
}

}  // namespace

std::optional<std::string> DifferenceFromReference(const QString& text) {
    const strtoint_reference::Outcome expected =
        strtoint_reference::Convert(std::u16string_view(QStringView(text).utf16(), text.size()));
    const ProjectOutcome actual = ConvertWithTheProjects(text);
    // Qt's comparison, not the instrumented one of the standard library: cheaper to fuzz through.
    if (actual.value == expected.value && QStringView(actual.message) == expected.message) {
        return std::nullopt;
    }
    return "StrToInt(" + Printable(text) + "): expected " +
           Describe(expected.value, expected.message) + ", actual " +
           Describe(actual.value, actual.message);
}
