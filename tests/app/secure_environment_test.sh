#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Started with a file capability, in secure-execution mode as the installed program is, the
# program loads no code that its environment chooses, and its window still comes up and is
# still seen by a screen reader. A Qt generic plugin named by QT_PLUGIN_PATH and
# QT_QPA_GENERIC_PLUGINS says on stderr when it is loaded: it must be in a plain copy of the
# program, and not in a copy with a harmless file capability (cap_net_bind_service, never
# CAP_SYS_RAWIO). Both run as the user nobody, with a session bus of its own. On X both are also
# scaled by QT_SCALE_FACTOR and end the launch that DESKTOP_STARTUP_ID names, which the
# STARTUP_NOTICES program sees on the root window.
# Usage: with_display.sh bare-x|weston secure_environment_test.sh PROGRAM LOAD_RECORDER_PLUGIN
#        STARTUP_NOTICES
set -euo pipefail

readonly skipped=77  # what ctest counts as skipped
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: giving a copy of the program a file capability needs root"
    exit "$skipped"
fi

program=$1
plugin=$2
startup_notices=$3
recorded='load recorder: loaded'
title='LPT1 I/O Example'
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "$0")/../support/wait_until.sh"

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --bounding-set=-sys_rawio
    --inh-caps=-all --)

# Everything nobody needs, in a folder of its own: the copies, the plugin, a home.
chmod 0755 "$work"
install -d -o nobody -m 0700 "$work/home"
install -D -m 0644 "$plugin" "$work/plugins/generic/$(basename "$plugin")"
install -m 0755 "$program" "$work/plain"
install -m 0755 "$program" "$work/capability"
setcap cap_net_bind_service=ep "$work/capability"

# Only what a session would give: the display server's own variables, no QT_QPA_PLATFORM. The
# compositor's socket is in root's runtime folder, which nobody may only pass through.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    chmod 0711 "$XDG_RUNTIME_DIR"
    chmod 0666 "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    session=(WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY")
else
    session=(DISPLAY="${DISPLAY:?run this through with_display.sh}")
fi
bus=unix:path=$work/home/bus
"${as_nobody[@]}" env -i HOME="$work/home" dbus-daemon --session --address="$bus" --nofork \
    --nopidfile --nosyslog 2>"$work/bus.log" &
pids+=("$!")
wait_until test -S "$work/home/bus" || fail "the session bus did not start: $(cat "$work/bus.log")"
session+=(DBUS_SESSION_BUS_ADDRESS="$bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$work/home")
as_user() { "${as_nobody[@]}" env -i "${session[@]}" "$@"; }

# On X, its window is mapped; on Wayland, Qt has connected through its Wayland platform, which
# it chose by itself: without it, with no X server, it would have ended.
window_is_up() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        grep -q 'libqwayland' "/proc/$1/maps"
    else
        xdotool search --all --onlyvisible --pid "$1" --name "^$title\$" >/dev/null
    fi
}

# Whether the accessibility registry, which a screen reader asks, lists an application named
# lpt1io.
screen_reader_sees_it() {
    local a11y name
    a11y=$(as_user dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ') || return 1
    for name in $(as_user dbus-send --bus="$a11y" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren |
        grep -oE '":[0-9.]+"' | tr -d '"'); do
        as_user dbus-send --bus="$a11y" --print-reply --dest="$name" \
            /org/a11y/atspi/accessible/root org.freedesktop.DBus.Properties.Get \
            string:org.a11y.atspi.Accessible string:Name | grep -q '"lpt1io"' && return 0
    done
    return 1
}

# AT_SECURE (23) from the process's auxiliary vector: 1 in secure-execution mode.
at_secure() {
    od -An -v -t u8 "/proc/$1/auxv" | tr -s ' ' '\n' | grep -v '^$' | paste - - |
        awk '$1 == 23 { print $2 }'
}

# Twice the designed 239x195.
readonly scale=2 scaled_size=478x390

# On X: the window's size, from the X server, and whether the launch `id` was ended.
check_scaled_and_launch_ended() {
    local copy=$1 id=$2 size
    size=$(xdotool getwindowgeometry "$(xdotool search --all --onlyvisible --pid "$started_pid" \
        --name "^$title\$" | head -1)" | sed -n 's/^ *Geometry: //p')
    [ "$size" = "$scaled_size" ] || fail "the $copy copy's window is $size at scale $scale"
    wait_until grep -qx "remove: ID=$id" "$work/notices" ||
        fail "the $copy copy did not end its launch: $(cat "$work/notices")"
}

# Whether the copy started last has its window up; fails the test if it has ended.
running_with_window() {
    kill -0 "$started_pid" 2>/dev/null || fail "the $1 copy ended: $(cat "$work/$1.log")"
    window_is_up "$started_pid"
}

# Starts a copy with the plugin named, checks its mode, its window and its screen reader, and
# leaves its PID in started_pid.
start_copy() {
    local copy=$1 expected_at_secure=$2 launch_id=lpt1io-$1-$$
    # setpriv and env both exec, so the program keeps the PID that the shell reports.
    "${as_nobody[@]}" env -i "${session[@]}" QT_PLUGIN_PATH="$work/plugins" \
        QT_QPA_GENERIC_PLUGINS=loadrecorder QT_SCALE_FACTOR=$scale DESKTOP_STARTUP_ID="$launch_id" \
        "$work/$copy" 2>"$work/$copy.log" &
    started_pid=$!
    pids+=("$started_pid")
    wait_until running_with_window "$copy" ||
        fail "the $copy copy opened no window: $(cat "$work/$copy.log")"
    [ "$(at_secure "$started_pid")" = "$expected_at_secure" ] ||
        fail "the $copy copy ran with AT_SECURE=$(at_secure "$started_pid")"
    wait_until screen_reader_sees_it || fail "a screen reader does not see the $copy copy: $(cat "$work/$copy.log")"
    [ -n "${WAYLAND_DISPLAY:-}" ] || check_scaled_and_launch_ended "$copy" "$launch_id"
}

if [ -z "${WAYLAND_DISPLAY:-}" ]; then
    "$startup_notices" >"$work/notices" &
    pids+=("$!")
    wait_until grep -q listening "$work/notices" || fail "the launch notices are not listened for"
fi

start_copy plain 0
grep -qx "$recorded" "$work/plain.log" ||
    fail "the plugin was not loaded even into the plain copy: $(cat "$work/plain.log")"
kill "$started_pid"
wait "$started_pid" || true

start_copy capability 1
kill -0 "$started_pid" || fail "the capability copy ended: $(cat "$work/capability.log")"
! grep -q "$recorded" "$work/capability.log" ||
    fail "in secure-execution mode the program loaded the environment's plugin"
on_x=
[ -n "${WAYLAND_DISPLAY:-}" ] || on_x=", at $scaled_size for scale $scale, ended their launch"
echo "secure environment: the plugin ran in the plain copy only; both opened their window$on_x" \
    "and were seen by a screen reader"
