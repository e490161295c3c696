#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with every CPU busy twice over: two busy loops per CPU, at the command's own
# priority, stopped when it ends however it ends. A check that fails only here fails because the
# machine is slow, not because the program is wrong.
# Usage: scripts/under_load.sh COMMAND [ARGUMENT...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2 && exit 2; }
loops=()
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true; }
trap stop_loops EXIT
trap 'exit 1' INT TERM
for _ in $(seq $((2 * $(nproc)))); do
    (while :; do :; done) &
    loops+=("$!")
done
"$@"
