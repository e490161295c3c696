#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on an X server of its own (run it through with_display.sh bare-x), started
# without CAP_SYS_RAWIO so that no port instruction can run here: where it opens, how large, what
# Set Value and Get show, and how it ends when a person closes it through the window manager.
set -euo pipefail
# shellcheck source=tests/support/openbox.sh
. "$(dirname "$0")/../support/openbox.sh"
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "$0")/../support/wait_until.sh"

program=$1
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"

# Starts the program without the capability and checks that it cannot have a port grant.
start_program() {
    setpriv --bounding-set=-sys_rawio --inh-caps=-all -- "$program" "$@" 2>"$work/stderr" &
    program_pid=$!
    pids+=("$program_pid")
    local started
    started=$(date +%s%N)
    window=$(timeout "$hang_bound_seconds" xdotool search --sync --onlyvisible \
        --name '^LPT1 I/O Example$' | head -1) || fail "no window appeared: $(cat "$work/stderr")"
    window_ms=$((($(date +%s%N) - started) / 1000000))
    local bounding
    bounding=$(awk '/^CapBnd/ {print $2}' "/proc/$program_pid/status")
    (((0x$bounding >> 17) & 1)) && fail "the program could have obtained port access"
    return 0
}

# The window's outer rectangle: its client area plus the frame the window manager reports.
outer_geometry() {
    local x y width height left=0 right=0 top=0 bottom=0 extents
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' || true)
    [ -n "$extents" ] && IFS=', ' read -r left right top bottom <<<"$extents"
    echo "$((x - left)),$((y - top)) $((width + left + right))x$((height + top + bottom))"
}

# Whether the window's outer rectangle is `expected`, the one last seen left in `seen`.
outer_geometry_is() {
    seen=$(outer_geometry)
    [ "$seen" = "$1" ]
}

# The window settles into place, or the test fails.
expect_outer_geometry() {
    local expected=$1 seen
    wait_until outer_geometry_is "$expected" ||
        fail "window at $seen, expected $expected; the program said: $(cat "$work/stderr")"
}

error_box_gone() { ! xdotool search --onlyvisible --name '^lpt1io$' >/dev/null; }

# Clicks a button at its place in the window, then closes the one error box that must open.
click_expecting_error_box() {
    local name=$1 x=$2 y=$3 box clicked
    clicked=$(date +%s%N)
    xdotool mousemove --window "$window" "$x" "$y" click 1
    box=$(timeout "$hang_bound_seconds" xdotool search --sync --onlyvisible --name '^lpt1io$' |
        head -1) || fail "$name: no error box"
    box_ms+=" $((($(date +%s%N) - clicked) / 1000000))"
    xdotool windowactivate --sync "$box" key --clearmodifiers Return
    wait_until error_box_gone || fail "$name: the error box did not close"
}


box_ms=
# Without a window manager the window itself is the outer size. The program takes no
# arguments: were Qt handed this one, it would look for a display that does not exist.
start_program -display :9999
expect_outer_geometry "392,286 239x195"
kill "$program_pid"
wait "$program_pid" || true

# Framed by a window manager, as people see it.
start_openbox "$work"
pids+=("$openbox_pid")
start_program
# Until the frame is there, the unframed window alone would pass the geometry check.
framed() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -qE '= [0-9]'; }
wait_until framed || fail "the window manager did not frame the window"
expect_outer_geometry "392,286 239x195"

click_expecting_error_box "Set Value" 164 40
click_expecting_error_box "Get" 61 103
click_expecting_error_box "Set Value again" 164 40
kill -0 "$program_pid" || fail "the program ended after its errors"

wmctrl -c 'LPT1 I/O Example'
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after the window was closed"
grep -v 'XDG_RUNTIME_DIR' "$work/stderr" >&2 || true
echo "real program: opened at 392,286 with an outer size of 239x195, showed three error boxes, exited 0"
# Speeds, for the record: never a pass or a fail.
echo "real program: the framed window came ${window_ms} ms after the start, each error box" \
    "${box_ms# } ms after its click"
