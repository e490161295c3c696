// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any difference between the project's StrToInt and the reference is a crash,
// reported with the text and both outcomes.
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "StrToIntDifferential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const std::optional<std::string> difference =
            DifferenceFromReference(TextFromFuzzInput(data, size))) {
        std::fprintf(stderr, "%s\n", difference->c_str());
        std::abort();
    }
    return 0;
}
