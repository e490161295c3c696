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

# Outside the initial user namespace, as in a container's namespace of its own, the file
# capability takes effect but no port is granted (portaccess/README.md). Told by the namespace's
# inode, which the kernel fixes for the initial one: root can give another namespace its
# uid_map, and PID 1's namespace is, in a container, the container's.
outside_initial_user_namespace() {
    local namespace
    namespace=$(readlink /proc/self/ns/user)
    if [ "$namespace" != "user:[4026531837]" ]; then
        echo "this process is not in the initial user namespace but in $namespace, whose" \
            "uid_map is '$(awk '{ $1 = $1; print }' /proc/self/uid_map | paste -sd ,)'"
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
