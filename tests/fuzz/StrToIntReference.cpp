// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StrToIntReference.h"

#include <cstddef>

namespace strtoint_reference {
namespace {

constexpr std::u16string_view kDecimalDigits = u"0123456789";
constexpr std::u16string_view kHexadecimalDigits = u"0123456789ABCDEFabcdef";

struct NumberForm {
    bool negative;
    std::int64_t base;
    std::u16string_view digits;  // everything after the sign or prefix
};

// Which form the first character after the spaces chooses.
NumberForm FormOf(std::u16string_view number) {
    if (number.starts_with(u'-')) return {true, 10, number.substr(1)};
    if (number.starts_with(u'+')) return {false, 10, number.substr(1)};
    if (number.starts_with(u'$') || number.starts_with(u'x') || number.starts_with(u'X')) {
        return {false, 16, number.substr(1)};
    }
    if (number.starts_with(u"0x") || number.starts_with(u"0X")) {
        return {false, 16, number.substr(2)};
    }
    // "0" alone, a leading zero and any other character are all read as decimal digits.
    return {false, 10, number};
}

std::int64_t DigitValue(char16_t digit) {
    if (digit <= u'9') return digit - u'0';
    if (digit <= u'F') return digit - u'A' + 10;
    return digit - u'a' + 10;
}

// The exact value of `digits`, held at `ceiling` once it passes it: every limit the rules compare
// against is far below the ceiling, so holding it there changes no outcome.
std::int64_t ExactValue(std::u16string_view digits, std::int64_t base) {
    constexpr std::int64_t ceiling = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (const char16_t digit : digits) {
        value = value > ceiling ? ceiling + 1 : value * base + DigitValue(digit);
    }
    return value;
}

// The signed 32-bit integer with the low 32 bits of `value`.
std::int32_t Wrapped(std::int64_t value) {
    constexpr std::int64_t modulus = std::int64_t{1} << 32;
    const std::int64_t low = ((value % modulus) + modulus) % modulus;
    return static_cast<std::int32_t>(low >= modulus / 2 ? low - modulus : low);
}

std::optional<std::int32_t> Parse(std::u16string_view text) {
    const std::size_t firstNonSpace = text.find_first_not_of(u' ');
    if (firstNonSpace == std::u16string_view::npos) return std::nullopt;  // empty, or all spaces
    const NumberForm form = FormOf(text.substr(firstNonSpace));

    const std::u16string_view allowed = form.base == 10 ? kDecimalDigits : kHexadecimalDigits;
    if (form.digits.empty() ||
        form.digits.find_first_not_of(allowed) != std::u16string_view::npos) {
        return std::nullopt;
    }

    // The value before each digit only grows, so the check before every digit passes exactly
    // when it passes before the last one: on the value of all the other digits.
    const std::int64_t checkedLimit = form.base == 10 ? 214748364 : 0x0FFFFFFF;
    const std::int64_t allButLast =
        ExactValue(form.digits.substr(0, form.digits.size() - 1), form.base);
    if (allButLast > checkedLimit) return std::nullopt;
    const std::int64_t value = allButLast * form.base + DigitValue(form.digits.back());

    if (form.base == 16) return Wrapped(value);
    const std::int32_t result = Wrapped(form.negative ? -value : value);
    if (form.negative ? result > 0 : result < 0) return std::nullopt;
    return result;
}

// Characters as typed: a high surrogate followed by a low one is one character.
std::size_t TypedLength(std::u16string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
                          text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    return characters;
}

std::u16string RejectionMessage(std::u16string_view text) {
    std::u16string message = u"'";
    message += text;
    message += u"' is not a valid integer value";
    if (TypedLength(text) + (message.size() - text.size()) > 4096) {
        return u"Format result longer than 4096 characters";
    }
    return message;
}

}  // namespace

Outcome Convert(std::u16string_view text) {
    if (const std::optional<std::int32_t> value = Parse(text)) return {value, {}};
    return {std::nullopt, RejectionMessage(text)};
}

}  // namespace strtoint_reference
