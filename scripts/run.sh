#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh lpt1io
exec build/app/lpt1io
