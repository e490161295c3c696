#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program starts no other process, from start to exit, where one would be most likely:
# on X with accessibility on, the GTK platform theme and no session bus that libdbus would use
# (none given, an empty address, another user's bus), where D-Bus would otherwise autolaunch
# dbus-launch and a dbus-daemon. Any process it started would inherit the
# port grant. It runs under strace -f, which follows every process and thread the program
# creates, and without CAP_SYS_RAWIO, so that it never has a port grant here. On X under a
# window manager, or as a Wayland client, as with_display.sh gives it.
# Usage: with_display.sh bare-x|weston no_child_process_test.sh PROGRAM
set -euo pipefail
# shellcheck source=tests/support/openbox.sh
. "$(dirname "$0")/../support/openbox.sh"
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "$0")/../support/wait_until.sh"

program=$1
title='LPT1 I/O Example'
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"

command -v dbus-launch >/dev/null || fail "dbus-launch is missing, so nothing would be autolaunched"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ] ||
    fail "the GTK platform theme is missing"

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # GTK needs a runtime folder on Wayland: the compositor's, which holds no bus, unless a case
    # gives another. The compositor's socket then goes by its full path.
    platform=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY")
    unset_runtime_folder=()
    first_case="no bus address, a runtime folder without a bus"
else
    platform=(QT_QPA_PLATFORM=xcb)
    unset_runtime_folder=(-u XDG_RUNTIME_DIR)
    first_case="no bus address, no runtime folder"
    start_openbox "$work"
    pids+=("$openbox_pid")
fi

# The program under strace: strace's child, which setpriv became.
program_of() { pgrep -P "$1" | head -1; }

wayland_connected() { grep -qs libqwayland "/proc/$(program_of "$1")/maps"; }

# On X its window is mapped; on Wayland Qt has connected through its Wayland platform.
wait_for_window() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        wait_until wayland_connected "$1"
        return
    fi
    timeout "$hang_bound_seconds" xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null
}

ended() { ! kill -0 "$1" 2>/dev/null; }

# A window manager closes the window; a headless compositor cannot, so the program is ended.
close_window() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        kill -TERM "$(program_of "$1")"
    else
        wmctrl -c "$title"
    fi
}

# Starts the program under strace with `environment` changed as given, then closes its window
# and checks that nothing but its threads ever ran. `case` names the start in a failure.
check_no_child_process() {
    local case=$1
    shift
    local trace=$work/strace-${#pids[@]}
    env -u DBUS_SESSION_BUS_ADDRESS "${unset_runtime_folder[@]}" "$@" "${platform[@]}" \
        QT_QPA_PLATFORMTHEME=gtk3 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        strace -f -qq -e trace=process -o "$trace" \
        setpriv --bounding-set=-sys_rawio --inh-caps=-all -- "$program" 2>"$work/stderr" &
    local strace_pid=$!
    pids+=("$strace_pid")
    wait_for_window "$strace_pid" || fail "$case: no window appeared: $(cat "$work/stderr")"
    sleep 2  # long enough for an autolaunched bus to come up and be used
    close_window "$strace_pid"
    # strace ends once every process it follows has: a daemon left behind keeps it running.
    started() { grep -E '^[0-9]+ +execve\(' "$trace" | cut -c1-160; }
    wait_until ended "$strace_pid" || fail "$case: a process outlived the window; what was started:
$(started)"
    local status=0 ended=0
    wait "$strace_pid" || status=$?
    [ -n "${WAYLAND_DISPLAY:-}" ] && ended=$((128 + 15))
    [ "$status" -eq "$ended" ] || fail "$case: the program failed ($status): $(cat "$work/stderr")"

    # One exec, setpriv's of the program; every clone a thread. strace writes "PID call(...".
    local execs processes
    execs=$(grep -cE '^[0-9]+ +execve\(' "$trace" || true)
    processes=$(grep -E '^[0-9]+ +(fork|vfork|clone|clone3)\(' "$trace" | grep -v CLONE_THREAD || true)
    if [ "$execs" -ne 2 ] || [ -n "$processes" ]; then
        fail "$case: the program started other processes:
$(started)
$processes"
    fi
    echo "no child process, $case: the window opened and closed, with nothing but its own threads"
}

check_no_child_process "$first_case"
# libdbus reads an empty address as none.
check_no_child_process "an empty bus address" DBUS_SESSION_BUS_ADDRESS=
# libdbus takes $XDG_RUNTIME_DIR/bus only if the user owns it: another user's bus is none.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 0755 "$work/runtime"
    dbus-daemon --session --address="unix:path=$work/runtime/bus" --nofork --nopidfile \
        --nosyslog 2>/dev/null &
    pids+=("$!")
    wait_until test -S "$work/runtime/bus" || fail "the other user's bus did not start"
    chown nobody "$work/runtime/bus"
    check_no_child_process "another user's bus in the runtime folder" XDG_RUNTIME_DIR="$work/runtime"
else
    echo "SKIPPED, another user's bus in the runtime folder: only root can give a bus to another user"
fi
