#!/usr/bin/env bash
# In secure-execution mode, as the file capability starts it, the program loads no code that its
# environment chooses, and its window still comes up. A Qt generic plugin named by QT_PLUGIN_PATH
# and QT_QPA_GENERIC_PLUGINS says on stderr when it is loaded: it must be in a plain copy of the
# program, and not in a set-group-ID copy, which runs in secure-execution mode as the installed
# one does. Both start without CAP_SYS_RAWIO, so that neither can have a port grant here.
# Usage: with_display.sh bare-x|weston secure_environment_test.sh PROGRAM LOAD_RECORDER_PLUGIN
set -euo pipefail

readonly skipped=77  # what ctest counts as skipped
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: a set-group-ID copy of the program needs root"
    exit "$skipped"
fi

program=$1
plugins=$(dirname "$(dirname "$2")")  # QT_PLUGIN_PATH holds generic/ and the plugin in it
recorded='load recorder: loaded'
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Only what a session would give: the display server's own variables, no QT_QPA_PLATFORM.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    session=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
else
    session=(DISPLAY="${DISPLAY:?run this through with_display.sh}")
fi

# The set-group-ID copy: a group other than the caller's makes the loader run it in
# secure-execution mode, even for root, as a file capability does for a user.
install -m 0755 "$program" "$work/plain"
install -m 2755 -g nogroup "$program" "$work/secure"

# Starts a copy, waits for its window, and leaves its PID in started_pid.
start_copy() {
    local copy=$1
    setpriv --bounding-set=-sys_rawio --inh-caps=-all -- \
        env -i "${session[@]}" HOME="$work" QT_PLUGIN_PATH="$plugins" \
        QT_QPA_GENERIC_PLUGINS=loadrecorder GTK_MODULES=loadrecorder "$work/$copy" \
        2>"$work/$copy.log" &
    started_pid=$!
    pids+=("$started_pid")
    for _ in $(seq 100); do
        kill -0 "$started_pid" 2>/dev/null || fail "the $copy copy ended: $(cat "$work/$copy.log")"
        window_is_up "$started_pid" && return 0
        sleep 0.1
    done
    fail "the $copy copy opened no window: $(cat "$work/$copy.log")"
}

# On X, its window is mapped; on Wayland, Qt has connected through its Wayland platform, which
# it chose by itself: without it, with no X server, it would have ended.
window_is_up() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        grep -q 'libqwayland' "/proc/$1/maps"
    else
        xdotool search --all --onlyvisible --pid "$1" --name '^LPT1 I/O Example$' >/dev/null
    fi
}

# AT_SECURE (23) from the process's auxiliary vector: 1 in secure-execution mode.
at_secure() {
    od -An -v -t u8 "/proc/$1/auxv" | tr -s ' ' '\n' | grep -v '^$' | paste - - |
        awk '$1 == 23 { print $2 }'
}

start_copy plain
[ "$(at_secure "$started_pid")" = 0 ] || fail "the plain copy ran in secure-execution mode"
grep -qx "$recorded" "$work/plain.log" ||
    fail "the plugin was not loaded even into the plain copy: $(cat "$work/plain.log")"
kill "$started_pid"

start_copy secure
[ "$(at_secure "$started_pid")" = 1 ] || fail "the set-group-ID copy was not in secure-execution mode"
sleep 1  # the window is up; the plugin would have been loaded before it
kill -0 "$started_pid" || fail "the secure copy ended: $(cat "$work/secure.log")"
! grep -q "$recorded" "$work/secure.log" ||
    fail "in secure-execution mode the program loaded the environment's plugin"
echo "secure environment: the plugin ran in the plain copy only; both opened their window"
