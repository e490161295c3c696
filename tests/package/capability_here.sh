# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What a testbed lets the installed program's file capability do, measured rather than guessed.
# Each function prints why it cannot, or nothing where it can. Sourced by the package's tests.

# Without CAP_SYS_RAWIO in the bounding set, as in a container, no exec can permit it.
raw_io_out_of_bounding_set() {
    local bounding
    bounding=$(awk '$1 == "CapBnd:" { print $2 }' /proc/self/status)
    if [ $(((16#$bounding >> 17) & 1)) -eq 0 ]; then
        echo "CAP_SYS_RAWIO is not in this system's bounding set (CapBnd $bounding)"
    fi
}

# Whether setcap can give a file in FOLDER the capability; needs root.
# Usage: file_capabilities_refused FOLDER
file_capabilities_refused() {
    local probe refusal
    probe=$(mktemp "$1/.lpt1io-capability-probe.XXXXXX")
    if ! refusal=$(setcap cap_sys_rawio=p "$probe" 2>&1); then
        echo "file capabilities cannot be set in $1: ${refusal:-setcap failed}"
    fi
    rm -f "$probe"
}
