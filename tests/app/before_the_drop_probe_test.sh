#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the loader really does in secure-execution mode agrees with before_the_drop_test.sh. Each
# probe, given a harmless file capability (cap_net_bind_service, never CAP_SYS_RAWIO) and run as
# the user nobody, with and without LD_BIND_NOW, says whether its library's IFUNC resolver had
# run by its .preinit_array entry. The check must fail the probe's twin, the same program
# without a library search path, exactly when the resolver ran there in either environment.
# Usage: before_the_drop_probe_test.sh PROGRAM PROBE [PROGRAM PROBE...]
# (with the programs' libraries in LD_LIBRARY_PATH)
set -euo pipefail

readonly skipped=77  # what ctest counts as skipped
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: giving a copy of a probe a file capability needs root"
    exit "$skipped"
fi

check=$(dirname "$0")/before_the_drop_test.sh
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --bounding-set=-sys_rawio
    --inh-caps=-all --)
chmod 0755 "$work"
said_pattern='^AT_SECURE=1, resolutions before the start-up step: ([01]), in all: ([01])$'

summary=()
while [ $# -gt 0 ]; do
    program=$1 probe=$2
    shift 2
    copy=$work/$(basename "$probe")
    install -m 0755 "$probe" "$copy"
    setcap cap_net_bind_service=ep "$copy"
    ran_early=false
    for environment in "" LD_BIND_NOW=1; do
        said=$("${as_nobody[@]}" env -i ${environment:+"$environment"} "$copy") ||
            fail "$probe ${environment:-without LD_BIND_NOW} ended: $said"
        [[ $said =~ $said_pattern ]] ||
            fail "$probe ${environment:-without LD_BIND_NOW} said: $said"
        [ "${BASH_REMATCH[1]}" -eq 0 ] || ran_early=true
        summary+=("${copy##*/} ${environment:-plain}: ${BASH_REMATCH[1]}/${BASH_REMATCH[2]}")
    done
    if output=$("$check" "$program" 2>&1); then
        ! $ran_early ||
            fail "the check passed $program, whose resolver ran before the start-up step"
    else
        $ran_early || fail "the check failed $program, whose resolver did not run before the" \
            "start-up step: $output"
    fi
done
runs=$(printf '%s, ' "${summary[@]}")
echo "before the drop probe: with $(getconf GNU_LIBC_VERSION), the check fails exactly the" \
    "programs whose resolver ran before the start-up step (resolutions before it/in all:" \
    "${runs%, })"
