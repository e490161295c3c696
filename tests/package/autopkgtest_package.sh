#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the package's autopkgtest (debian/tests/control) on this machine, autopkgtest's "null"
# server, with the .deb files of PACKAGE_DIR installed and the tests taken from its source
# package. A container would not do: inside a user namespace a file capability grants no
# ioperm, and there is no /dev/parport, so the program would take another route. It runs in a
# throw-away root (tests/support/throwaway_root.sh), so the machine's own system is left as it
# was. Fails when a test fails or is skipped.
#
# With without-raw-io, autopkgtest runs with CAP_SYS_RAWIO out of the bounding set, as in LXC and
# Docker containers: no test may fail then, and those that need the capability must say that
# they were skipped for want of it.
# Usage: autopkgtest_package.sh PACKAGE_DIR [without-raw-io]
set -euo pipefail

# shellcheck source=tests/support/throwaway_root.sh
source "$(dirname "$0")/../support/throwaway_root.sh"
enter_throwaway_root "$@"

package_dir=$(realpath "$1")
bounded=()
case ${2:-} in
'') ;;
without-raw-io) bounded=(setpriv --bounding-set=-sys_rawio --) ;;
*)
    echo "usage: $0 PACKAGE_DIR [without-raw-io]" >&2
    exit 2
    ;;
esac

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

package=$(find "$package_dir" -maxdepth 1 -name 'lpt1io_*.deb')
dsc=$(find "$package_dir" -maxdepth 1 -name 'lpt1io_*.dsc')
if [ -z "$package" ] || [ -z "$dsc" ]; then fail "no .deb and .dsc in $package_dir"; fi
if dpkg-query --show --showformat='${db:Status-Status}' lpt1io 2>/dev/null | grep -qvx not-installed; then
    fail "lpt1io is already known to dpkg here; remove it first, autopkgtest would replace it"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Exit status 2 means at least one test was skipped, 0 that all passed.
status=0
"${bounded[@]}" autopkgtest --output-dir="$work/out" "$package" "$dsc" -- null \
    >"$work/autopkgtest.log" 2>&1 || status=$?
cat "$work/out/summary" 2>/dev/null || true
declared=$(grep -c '^Test-Command:' "$(dirname "$0")/../../debian/tests/control")
passed=$(grep -c ' PASS' "$work/out/summary" || true)
if [ ${#bounded[@]} -eq 0 ]; then
    if [ "$status" -ne 0 ]; then
        tail -n 100 "$work/autopkgtest.log"
        fail "autopkgtest ended with status $status"
    fi
    [ "$passed" -eq "$declared" ] || fail "not every test in debian/tests/control passed"
    echo "PASS: autopkgtest passed its $passed tests"
    exit 0
fi
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    tail -n 100 "$work/autopkgtest.log"
    fail "without CAP_SYS_RAWIO in the bounding set, autopkgtest ended with status $status"
fi
skipped=$(awk '$2 == "SKIP" { print $1 }' "$work/out/summary")
[ $((passed + $(wc -w <<<"$skipped"))) -eq "$declared" ] ||
    fail "without CAP_SYS_RAWIO in the bounding set, not every test passed or was skipped"
[ -n "$skipped" ] || fail "without CAP_SYS_RAWIO in the bounding set, no test was skipped"
# Each skipped test says why on its standard output; the one reason here is the bounding set, as
# measured.
for test in $skipped; do
    grep -qs '^SKIP: .*CAP_SYS_RAWIO is not in this system.s bounding set' \
        "$work/out/$test-stdout" ||
        fail "without CAP_SYS_RAWIO in the bounding set, $test was skipped for another reason:" \
            "$(cat "$work/out/$test-stdout" 2>/dev/null)"
done
echo "PASS: without CAP_SYS_RAWIO in the bounding set, autopkgtest passed $passed tests and" \
    "skipped $(wc -w <<<"$skipped") for want of it"
