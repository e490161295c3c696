# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that need a window manager: start_openbox DIR starts openbox on $DISPLAY,
# sets openbox_pid and returns once openbox manages new windows. It lists what it supports before
# it does; a window mapped in between is framed later, behind the program's back, and keeps its
# unfitted size. So this waits until openbox runs its start-up command, once it is ready. DIR is
# a scratch folder of the caller's.
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait_until.sh"
start_openbox() {
    local ready=$1/openbox-ready
    openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # the caller stops it
    openbox_pid=$!
    wait_until test -e "$ready" && return 0
    echo "FAIL: the window manager did not start" >&2
    return 1
}
