// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// How the fuzzer's bytes become a text, so that every UTF-16 code unit can be reached and plain
// ASCII seeds read as themselves:
// - a byte below 0x80 is the code unit of the same value (NUL included);
// - a byte b from 0x80 up is followed by two bytes, high one first, that make any code unit,
//   lone surrogates included, repeated b - 0x7F times (1 to 128), so that texts around the
//   4096-character limit fit in small inputs. An escape cut short by the end is dropped.
QString TextFromFuzzInput(const std::uint8_t* data, std::size_t size);
