// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StrToInt.h"

#include <optional>

#include "Exception.h"

namespace platform {
namespace {

std::optional<unsigned> DigitValue(char16_t c, unsigned base) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') return c - u'A' + 10;
    return std::nullopt;
}

// Builds the magnitude of the digits from `pos` to the end in unsigned 32-bit arithmetic. The
// guard before each digit keeps the result within 0 .. 0xFFFFFFFF, so nothing wraps here.
std::optional<std::uint32_t> ParseDigits(QStringView text, qsizetype pos, unsigned base) {
    const std::uint32_t limit = base == 10 ? 214748364u : 0x0FFFFFFFu;
    if (pos == text.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const std::optional<unsigned> digit = DigitValue(text[pos].unicode(), base);
        if (!digit || value > limit) return std::nullopt;
        value = value * base + *digit;
    }
    return value;
}

std::optional<std::int32_t> ParseDecimal(QStringView text, qsizetype pos, bool negative) {
    const std::optional<std::uint32_t> magnitude = ParseDigits(text, pos, 10);
    if (!magnitude) return std::nullopt;
    // Two's-complement negation: "-2147483648" is the one magnitude beyond the positive range.
    const auto value = static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
    if (negative ? value > 0 : value < 0) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseHexadecimal(QStringView text, qsizetype pos) {
    const std::optional<std::uint32_t> pattern = ParseDigits(text, pos, 16);
    if (!pattern) return std::nullopt;
    // No sign check: 80000000 to FFFFFFFF are the negative integers of that bit pattern.
    return static_cast<std::int32_t>(*pattern);
}

std::optional<std::int32_t> ParseInteger(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ') ++pos;
    if (pos == text.size()) return std::nullopt;

    const char16_t first = text[pos].unicode();
    const char16_t second = pos + 1 < text.size() ? text[pos + 1].unicode() : u'\0';
    if (first == u'-' || first == u'+') return ParseDecimal(text, pos + 1, first == u'-');
    if (first == u'$' || first == u'x' || first == u'X') return ParseHexadecimal(text, pos + 1);
    if (first == u'0' && (second == u'x' || second == u'X')) return ParseHexadecimal(text, pos + 2);
    return ParseDecimal(text, pos, false);
}

// Characters as typed: a surrogate pair is one character, anything else one code unit.
qsizetype CharacterCount(QStringView text) {
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

QString NotAnIntegerMessage(const QString& text) {
    constexpr qsizetype kFormatLimit = 4096;
    const QString before = QStringLiteral("'");
    const QString after = QStringLiteral("' is not a valid integer value");
    if (before.size() + CharacterCount(text) + after.size() > kFormatLimit) {
        throw EConvertError(QStringLiteral("Format result longer than 4096 characters"));
    }
    return before + text + after;
}

}  // namespace

std::int32_t StrToInt(const QString& text) {
    const std::optional<std::int32_t> value = ParseInteger(text);
    if (!value) throw EConvertError(NotAnIntegerMessage(text));
    return *value;
}

}  // namespace platform
