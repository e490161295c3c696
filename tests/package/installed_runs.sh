#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the installed program from its menu entry as a member of lp and as a user outside lp,
# on the display in DISPLAY: the member's window comes up, in secure-execution mode and without
# any capability, and again with CAP_SYS_RAWIO out of the bounding set, as in a container; the
# outsider is refused. Makes both users and removes them again, so it must run as root. Run by
# the package's install test and by autopkgtest (debian/tests/control). Where the system cannot
# give the program its capability, or the capability no port, it checks all the rest and exits
# 77, skipped.
#
# The installed program really obtains port 888 here, and no port instruction may ever run on
# the machine that runs this: it never clicks, types into or otherwise sends input to the
# window. It only starts it, looks at its window and /proc, and kills it.
# Usage: installed_runs.sh APPLICATION_ID
set -euo pipefail

# shellcheck source=tests/package/capability_here.sh
source "$(dirname "$0")/capability_here.sh"

app_id=$1
program=/usr/bin/lpt1io
title='LPT1 I/O Example'
display=${DISPLAY:?give a display server, e.g. through tests/support/with_display.sh bare-x}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
member=lpt1io-m$$
outsider=lpt1io-o$$
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    userdel "$member" 2>/dev/null || true
    userdel "$outsider" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# shellcheck source=tests/support/wait_until.sh
source "$(dirname "$0")/../support/wait_until.sh"

# The command a desktop menu runs.
desktop_entry=/usr/share/applications/$app_id.desktop
read -ra command <<<"$(sed -n 's/^Exec=//p' "$desktop_entry")"
[ ${#command[@]} -gt 0 ] || fail "$desktop_entry has no Exec line"

useradd --system --no-create-home --home-dir /nonexistent --gid nogroup --groups lp "$member"
useradd --system --no-create-home --home-dir /nonexistent --gid nogroup "$outsider"

# As a menu would start it: a bare environment without LD_LIBRARY_PATH, QT_PLUGIN_PATH or the
# like, so libraries and plugins must be found from the binary and Qt alone. setpriv and env
# both exec, so the program keeps the PID that the shell reports.
session=(env -i DISPLAY="$display" PATH=/usr/bin:/bin "${command[@]}")

# Starts the program as the member of lp, through COMMAND's setpriv, and waits for its window:
# it runs as the member and holds no capability. Sets at_secure to its AT_SECURE (23), which is
# 1 when the loader ran it in secure-execution mode, and kills it.
# Usage: member_window LABEL [COMMAND...]
member_window() {
    local label=$1
    shift
    "$@" setpriv --reuid="$member" --regid=nogroup --init-groups -- "${session[@]}" \
        >"$work/member.log" 2>&1 &
    pid=$!
    window_up() {
        kill -0 "$pid" 2>/dev/null ||
            fail "$label, the program ended early: $(cat "$work/member.log")"
        DISPLAY=$display xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" \
            >/dev/null 2>&1
    }
    wait_until window_up ||
        fail "$label, no window '$title' appeared: $(cat "$work/member.log")"
    [ "$(readlink "/proc/$pid/exe")" = "$program" ] ||
        fail "$label, the menu entry did not start $program"
    [ "$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")" = "$(id -u "$member")" ] ||
        fail "$label, the program does not run as $member"
    for set in CapInh CapPrm CapEff CapAmb; do
        value=$(awk -v set="$set:" '$1 == set { print $2 }' "/proc/$pid/status")
        [ "$value" = 0000000000000000 ] || fail "$label, $set of the running program is $value"
    done
    at_secure=$(od -An -v -t u8 "/proc/$pid/auxv" | tr -s ' ' '\n' | grep -v '^$' |
        paste - - | awk '$1 == 23 { print $2 }')
    kill "$pid"
    wait "$pid" || true
    pid=
}

# A member of lp: the window comes up, and the process holds no capability. Secure-execution
# mode, which only the file capability causes here, shows that it took effect: the program found
# its libraries and plugins all the same. It takes effect in a container's user namespace too,
# where no port can be granted. Measured where it cannot take effect or grant a port.
unchecked=$(raw_io_out_of_bounding_set)
[ -n "$unchecked" ] || unchecked=$(outside_initial_user_namespace)
if [ -z "$unchecked" ] && [ -z "$(getcap "$program")" ]; then
    unchecked=$(file_capabilities_refused "${program%/*}")
    [ -n "$unchecked" ] || fail "$program has no capability, though one can be set here"
fi
member_window "with the system's bounding set"
if [ -z "$unchecked" ] && [ "$at_secure" != 1 ]; then
    fail "AT_SECURE is '$at_secure': the capability did not take effect"
fi
# Without CAP_SYS_RAWIO in the bounding set, a file that made it effective would not start at
# all; this one starts without it, and reaches the port through its device file or not at all.
member_window "without CAP_SYS_RAWIO in the bounding set" setpriv --bounding-set=-sys_rawio

# Anyone else: the system refuses to run it at all.
status=0
setpriv --reuid="$outsider" --regid=nogroup --init-groups -- "${session[@]}" \
    >"$work/outsider.log" 2>&1 || status=$?
if [ "$status" -ne 126 ] || ! grep -q "Permission denied" "$work/outsider.log"; then
    fail "a user outside lp got status $status: $(cat "$work/outsider.log")"
fi
if [ -n "$unchecked" ]; then
    echo "SKIP: a member of lp ran it without capabilities, also without CAP_SYS_RAWIO in the" \
        "bounding set, a user outside lp was refused; its start with the capability unchecked:" \
        "$unchecked"
    exit 77
fi
echo "PASS: a member of lp ran it with its capability taking effect and without it in the" \
    "bounding set, holding no capability either way; a user outside lp was refused"
