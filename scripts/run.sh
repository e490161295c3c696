#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program alone, without its tests, in build-run/, and starts it. Installs only what
# that needs; build/, where the tests are built, is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh --run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-run --parallel "$(nproc)" --target lpt1io
exec build-run/app/lpt1io
