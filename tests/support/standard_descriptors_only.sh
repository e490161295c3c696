# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with only standard input, output and error open. mmdebstrap hands its own
# descriptors to hook shells by number, and dash, Debian's sh, takes single digits only: each
# descriptor a caller leaves open (ctest's log, a lock of ours) pushes mmdebstrap's higher, and
# on Debian 13 past 9.
# Usage: source tests/support/standard_descriptors_only.sh
#   standard_descriptors_only COMMAND [ARGUMENT...]
standard_descriptors_only() {
    (
        for descriptor in /proc/self/fd/*; do
            descriptor=${descriptor##*/}
            [ "$descriptor" -gt 2 ] && eval "exec $descriptor>&-"
        done
        exec "$@"
    )
}
