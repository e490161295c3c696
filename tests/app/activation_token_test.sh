#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# On a compositor that has xdg-activation (run it through with_display.sh sway), the program
# started by a launch that gave it XDG_ACTIVATION_TOKEN hands that token to the compositor once,
# for its window's surface, as the client's requests that WAYLAND_DEBUG=client prints show. It
# runs without CAP_SYS_RAWIO: secure-execution mode clears WAYLAND_DEBUG.
# Usage: with_display.sh sway activation_token_test.sh PROGRAM
set -euo pipefail

program=$1
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "$0")/../support/wait_until.sh"
token=lpt1io-launch-$$

# Read whole: grep -q ends at the match, and a writer cut off by it fails the pipeline.
interfaces=$(wayland-info 2>&1)
grep -q "'xdg_activation_v1'" <<<"$interfaces" ||
    fail "the compositor has no xdg_activation_v1: $(grep interface <<<"$interfaces")"

# As the compositor's user, who alone may reach its runtime folder once the program has dropped
# every capability.
owner=(--bounding-set=-sys_rawio --inh-caps=-all)
if [ "$(stat -c %u "$XDG_RUNTIME_DIR")" -ne "$(id -u)" ]; then
    owner+=(--reuid="$(stat -c %u "$XDG_RUNTIME_DIR")" --regid="$(stat -c %g "$XDG_RUNTIME_DIR")"
        --clear-groups)
fi
# A copy that the compositor's user can reach, under the name that Qt gives the window as its
# app_id, which picks it out in the compositor's tree.
chmod 0755 "$work"
install -D -m 0755 "$program" "$work/bin/lpt1io"
# A sanitizer build's settings go through: its leak check at exit would start a process, which
# the program refuses.
sanitizer_settings=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || sanitizer_settings+=("$name=${!name}")
done
setpriv "${owner[@]}" -- env -i XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
    WAYLAND_DEBUG=client XDG_ACTIVATION_TOKEN="$token" "${sanitizer_settings[@]}" \
    "$work/bin/lpt1io" 2>"$work/requests" &
program_pid=$!
pids+=("$program_pid")

# Until the compositor has mapped the window and the window has asked to be activated, which
# can be after its first frames.
# WAYLAND_DEBUG names an object interface@id up to libwayland 1.22, interface#id from 1.23.
shown_and_asked() {
    local tree
    tree=$(swaymsg -t get_tree) && grep -q '"app_id": "lpt1io"' <<<"$tree" &&
        grep -qE ' -> xdg_activation_v1[@#][0-9]+\.activate\(' "$work/requests"
}
still_running_then_shown_and_asked() {
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(grep -v '^\[' "$work/requests")"
    shown_and_asked
}
wait_until still_running_then_shown_and_asked || fail "no window shown that asked to be activated: $(grep -v '^\[' "$work/requests")"
# Closed as a user closes it, so that every request of its life is seen. A close that reaches the
# window while sway still sets it up can go unanswered, as a click would: asked again each second.
for _ in $(seq 120); do
    swaymsg -q '[app_id="lpt1io"] kill' || true
    for _ in $(seq 10); do
        kill -0 "$program_pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
wait "$program_pid" || fail "the program ended with status $?: $(grep -v '^\[' "$work/requests")"

activations=$(grep -E ' -> xdg_activation_v1[@#][0-9]+\.activate\(' "$work/requests")
if [ "$(grep -c . <<<"$activations")" -ne 1 ] ||
    ! grep -qE "\.activate\(\"$token\", wl_surface[@#][0-9]+\)\$" <<<"$activations"; then
    fail "expected one activation with the launch's token, the program asked: $activations"
fi
echo "activation token: handed to the compositor once, for the window's surface"
