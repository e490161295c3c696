# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A throw-away root for tests that install packages, add users or change /etc: a private mount
# namespace in which /usr, /etc and /var are overlays whose changes go to a scratch folder. The
# machine's own system is untouched, which is checked when the script ends, and two runs at once
# do not meet.
#
# Usage, at the top of a script, before anything that changes the system:
#   source tests/support/throwaway_root.sh
#   enter_throwaway_root "$@"
# The first call runs the whole script again inside the throw-away root, with the same
# arguments, and exits with its status; there the call mounts the overlays and returns. Without
# root it exits 77, which ctest counts as skipped, never as passed.

readonly throwaway_overlaid=(/usr /etc /var)

# What such a script must leave as it found it.
throwaway_system_state() {
    dpkg-query --show --showformat='${Package} ${db:Status-Status}\n' 2>/dev/null | sha256sum
    cat /etc/passwd /etc/group /etc/shadow /etc/subuid /etc/subgid \
        /var/lib/dpkg/statoverride 2>/dev/null | sha256sum
    ls -l /usr/bin/lpt1io 2>&1 || true
}

enter_throwaway_root() {
    local dir changes
    if [ -n "${LPT1IO_THROWAWAY_ROOT:-}" ]; then
        for dir in "${throwaway_overlaid[@]}"; do
            changes=$LPT1IO_THROWAWAY_ROOT$dir
            mkdir -p "$changes/upper" "$changes/work"
            mount -t overlay overlay -o "lowerdir=$dir,upperdir=$changes/upper,workdir=$changes/work" "$dir"
        done
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED: a throw-away root needs root"
        exit 77
    fi
    local scratch before status=0
    scratch=$(mktemp -d)
    # shellcheck disable=SC2064  # the folder is known now, and the trap must remove that one
    trap "rm -rf '$scratch'" EXIT
    before=$(throwaway_system_state)
    LPT1IO_THROWAWAY_ROOT=$scratch unshare --mount --propagation private -- "$0" "$@" || status=$?
    if [ "$(throwaway_system_state)" != "$before" ]; then
        echo "FAIL: the test changed this machine's own system" >&2
        exit 1
    fi
    exit "$status"
}
