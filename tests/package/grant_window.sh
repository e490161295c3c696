#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the installed program as a member of lp, on the display in DISPLAY, under
# GRANT_SUPERVISOR (GrantSupervisor.cpp), which answers the port grant itself, so that the kernel
# grants no port: its start-up asks for port 888 alone, and its window comes up, running as the
# member without any capability. Makes the member and removes it again, so it must run as root.
# It never clicks, types into or otherwise sends input to the window; it looks at it and /proc,
# and kills the program.
# Usage: grant_window.sh GRANT_SUPERVISOR
set -euo pipefail

# shellcheck source=tests/support/wait_until.sh
source "$(dirname "$0")/../support/wait_until.sh"

supervisor=$1
program=/usr/bin/lpt1io
title='LPT1 I/O Example'
display=${DISPLAY:?give a display server, e.g. through tests/support/with_display.sh bare-x}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
member=lpt1io-m$$
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    userdel "$member" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

useradd --system --no-create-home --home-dir /nonexistent --gid nogroup --groups lp "$member"
record=$work/record
"$supervisor" "$record" setpriv --reuid="$member" --regid=nogroup --init-groups -- \
    env -i DISPLAY="$display" PATH=/usr/bin:/bin "$program" >"$work/program.log" 2>&1 &
supervisor_pid=$!
started() { pid=$(sed -n 's/^started //p' "$record" 2>/dev/null) && [ -n "$pid" ]; }
wait_until started || fail "the supervisor did not start the program: $(cat "$work/program.log")"
window_up() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
    DISPLAY=$display xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" \
        >/dev/null 2>&1
}
wait_until window_up || fail "no window '$title' appeared: $(cat "$work/program.log")"
[ "$(readlink "/proc/$pid/exe")" = "$program" ] || fail "the supervisor did not start $program"
[ "$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")" = "$(id -u "$member")" ] ||
    fail "the program does not run as $member"
for set in CapInh CapPrm CapEff CapAmb; do
    value=$(awk -v set="$set:" '$1 == set { print $2 }' "/proc/$pid/status")
    [ "$value" = 0000000000000000 ] || fail "$set of the running program is $value"
done
calls=$(grep -v '^started ' "$record" || true)
[ "$calls" = "ioperm 888 1 1" ] ||
    fail "the start-up step asked for other than port 888 alone: '$calls'"
kill "$pid"
pid=
wait "$supervisor_pid" || fail "the supervisor failed: $(cat "$work/program.log")"
echo "PASS: a member of lp got the window, holding no capability; the start-up asked for port 888" \
    "alone"
