#!/usr/bin/env bash
# Runs a command as a Wayland client of a headless weston of its own, with its own runtime
# directory. Fails, with the compositor's log, when weston does not start.
# Usage: on_weston.sh COMMAND [ARGUMENT...]
set -euo pipefail

runtime=$(mktemp -d)
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" \
    --width=1024 --height=768 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$runtime/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$runtime/$WAYLAND_DISPLAY" ] || { echo "weston did not start: $(cat "$runtime/weston.log")" >&2; exit 1; }
QT_QPA_PLATFORM=wayland "$@"
