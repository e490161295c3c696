#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a display server of its own: an X server with no window manager, as a kiosk
# or test-jig session started with xinit has, or a headless Wayland compositor, weston or sway
# (which, unlike weston, has xdg-activation). Fails, with the server's log, when the server does
# not start.
# Usage: with_display.sh bare-x|weston|sway COMMAND [ARGUMENT...]
set -euo pipefail

server=$1
shift
work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "$0")/wait_until.sh"

made() { [ -s "$1" ] || [ -S "$1" ]; }

# Waits for a file that the server makes once it accepts clients.
wait_for() {
    wait_until made "$1" && return 0
    echo "$server did not start: $(cat "$work/server.log")" >&2
    exit 1
}

case $server in
bare-x)
    # -noreset: a command may start and stop several clients in turn. -ac: a test may start
    # them as other users; the server takes no connection from outside this machine.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -ac 3>"$work/display" \
        2>"$work/server.log" &
    server_pid=$!
    wait_for "$work/display"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    ;;
weston)
    chmod 700 "$work"
    export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
    weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" \
        --width=1024 --height=768 >"$work/server.log" 2>&1 &
    server_pid=$!
    wait_for "$work/$WAYLAND_DISPLAY"
    ;;
sway)
    # sway refuses to run as root: then it runs as nobody, whose runtime folder this is, and a
    # client that is not root must run as nobody too. It names its socket itself.
    compositor_user=()
    export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=wayland
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    if [ "$(id -u)" -eq 0 ]; then
        compositor_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
        chown nobody:nogroup "$XDG_RUNTIME_DIR"
        chmod 711 "$work"
    fi
    echo 'xwayland disable' >"$work/sway.config"
    chmod 644 "$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${compositor_user[@]}" sway --config "$work/sway.config" >"$work/server.log" 2>&1 &
    server_pid=$!
    # Its Wayland socket and its IPC socket, once both accept clients.
    sockets_ready() {
        sockets=("$XDG_RUNTIME_DIR"/wayland-[0-9] "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
        [ -S "${sockets[0]}" ] && [ -S "${sockets[1]}" ]
    }
    if ! wait_until sockets_ready; then
        echo "$server did not start: $(cat "$work/server.log")" >&2
        exit 1
    fi
    WAYLAND_DISPLAY=$(basename "${sockets[0]}")
    export WAYLAND_DISPLAY SWAYSOCK=${sockets[1]}
    ;;
*)
    echo "usage: $0 bare-x|weston|sway COMMAND [ARGUMENT...]" >&2
    exit 2
    ;;
esac
"$@"
