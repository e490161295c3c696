// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A second StrToInt, written from the conversion rules alone, to check the project's one against.
// It works on plain UTF-16 strings and finds the exact value in 64-bit arithmetic before applying
// the 32-bit overflow rules, where the project's builds the value in 32 bits digit by digit.
namespace strtoint_reference {

struct Outcome {
    std::optional<std::int32_t> value;  // empty when the text is rejected
    std::u16string message;             // the rejection's message; empty when accepted
};

Outcome Convert(std::u16string_view text);

}  // namespace strtoint_reference
