#!/usr/bin/env bash
# The real program starts no other process, from start to exit, where one would be most likely:
# on X with accessibility on, the GTK platform theme and no session bus that libdbus would use
# (none given, an empty address, another user's bus), where D-Bus would otherwise autolaunch
# dbus-launch and a dbus-daemon. Any process it started would inherit the
# port grant. It runs under strace -f, which follows every process and thread the program
# creates, and without CAP_SYS_RAWIO, so that it never has a port grant here.
# Usage: with_display.sh bare-x no_child_process_test.sh PROGRAM
set -euo pipefail
# shellcheck source=tests/support/openbox.sh
. "$(dirname "$0")/../support/openbox.sh"

program=$1
title='LPT1 I/O Example'
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"

command -v dbus-launch >/dev/null || fail "dbus-launch is missing, so nothing would be autolaunched"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ] ||
    fail "the GTK platform theme is missing"

start_openbox "$work"
pids+=("$openbox_pid")

# Starts the program under strace with `environment` changed as given, then closes its window
# and checks that nothing but its threads ever ran. `case` names the start in a failure.
check_no_child_process() {
    local case=$1
    shift
    local trace=$work/strace-${#pids[@]}
    env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR "$@" QT_QPA_PLATFORM=xcb \
        QT_QPA_PLATFORMTHEME=gtk3 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        strace -f -qq -e trace=process -o "$trace" \
        setpriv --bounding-set=-sys_rawio --inh-caps=-all -- "$program" 2>"$work/stderr" &
    local strace_pid=$!
    pids+=("$strace_pid")
    timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null ||
        fail "$case: no window appeared: $(cat "$work/stderr")"
    sleep 2  # long enough for an autolaunched bus to come up and be used
    wmctrl -c "$title"
    # strace ends once every process it follows has: a daemon left behind keeps it running.
    for _ in $(seq 50); do
        kill -0 "$strace_pid" 2>/dev/null || break
        sleep 0.1
    done
    started() { grep -E '^[0-9]+ +execve\(' "$trace" | cut -c1-160; }
    kill -0 "$strace_pid" 2>/dev/null && fail "$case: a process outlived the window; what was started:
$(started)"
    wait "$strace_pid" || fail "$case: the program failed: $(cat "$work/stderr")"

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

check_no_child_process "no bus address, no runtime folder"
# libdbus reads an empty address as none.
check_no_child_process "an empty bus address" DBUS_SESSION_BUS_ADDRESS=
# libdbus takes $XDG_RUNTIME_DIR/bus only if the user owns it: another user's bus is none.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 0755 "$work/runtime"
    dbus-daemon --session --address="unix:path=$work/runtime/bus" --nofork --nopidfile \
        --nosyslog 2>/dev/null &
    pids+=("$!")
    for _ in $(seq 50); do [ -S "$work/runtime/bus" ] && break; sleep 0.1; done
    chown nobody "$work/runtime/bus"
    check_no_child_process "another user's bus in the runtime folder" XDG_RUNTIME_DIR="$work/runtime"
else
    echo "SKIPPED, another user's bus in the runtime folder: only root can give a bus to another user"
fi
