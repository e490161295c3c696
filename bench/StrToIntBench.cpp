// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a conversion costs: a text of leading spaces then "7" at growing lengths, which must cost
// in proportion to its length, and short numbers beside std::from_chars on the same digits.
#include <benchmark/benchmark.h>

#include <QString>
#include <charconv>
#include <cstdint>
#include <string>

#include "StrToInt.h"

namespace {

void LeadingSpaces(benchmark::State& state) {
    const QString text = QString(state.range(0) - 1, u' ') + u'7';
    for (auto _ : state) benchmark::DoNotOptimize(platform::StrToInt(text));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LeadingSpaces)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Complexity(benchmark::oN);

void ShortText(benchmark::State& state, const char16_t* text) {
    const QString value = QString::fromUtf16(text);
    for (auto _ : state) benchmark::DoNotOptimize(platform::StrToInt(value));
}
BENCHMARK_CAPTURE(ShortText, decimal, u"2147483647");
BENCHMARK_CAPTURE(ShortText, hexadecimal, u"$7FFFFFFF");

void FromChars(benchmark::State& state, const char* digits, int base) {
    const std::string text = digits;
    for (auto _ : state) {
        std::int32_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value, base);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(FromChars, decimal, "2147483647", 10);
BENCHMARK_CAPTURE(FromChars, hexadecimal, "7FFFFFFF", 16);

}  // namespace

BENCHMARK_MAIN();
