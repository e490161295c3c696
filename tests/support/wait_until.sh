# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that wait for something to happen. wait_until COMMAND... runs the command
# every tenth of a second until it succeeds, and gives up, returning 1, only once
# hang_bound_seconds have passed: five minutes, which a busy machine never takes and a hang
# always does. The command runs in the caller's shell, so what it sets stays set.
hang_bound_seconds=300
wait_until() {
    local deadline=$((SECONDS + hang_bound_seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
