#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test: differential fuzzing, the whole suite under the
# sanitizers, then the suite itself (window tests, the real program under Xvfb, the emulated
# PC's port, the Debian package).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/fuzz.sh
scripts/sanitizers.sh
ctest --test-dir build --output-on-failure --timeout 600 --output-junit test-results.xml
