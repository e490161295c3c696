#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the installed package's files: the program's owner, group, mode and capability, the
# hardening it was built with, its desktop entry, icons, metainfo and modules-load.d entry.
# Run by the package's install test and by autopkgtest (debian/tests/control), as root. Where
# file capabilities cannot be set, it checks all the rest and exits 77, skipped.
# Usage: installed_state.sh APPLICATION_ID
set -euo pipefail

# shellcheck source=tests/package/capability_here.sh
source "$(dirname "$0")/capability_here.sh"

app_id=$1
program=/usr/bin/lpt1io

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(stat -c '%U:%G %a' "$program")" = "root:lp 50" ] ||
    fail "$program is $(stat -c '%U:%G %a' "$program"), not root:lp 50"
capabilities=$(getcap "$program")
unchecked=
if [ "$capabilities" != "$program cap_sys_rawio=p" ]; then
    unchecked=$(file_capabilities_refused "${program%/*}")
    if [ -n "$capabilities" ] || [ -z "$unchecked" ]; then
        fail "$program has capabilities '$capabilities', not cap_sys_rawio=p"
    fi
fi

# The hardening Debian builds its packages with, checked on the binary as hardening-check does
# (whose control-flow check no Debian 12 binary passes: its C library's start files lack the
# marking): position-independent, RELRO with immediate binding, the stack protector and
# fortified C library calls.
headers=$(readelf -W --file-header --program-headers "$program")
dynamic=$(readelf -W --dynamic "$program")
imports=$(readelf -W --dyn-syms "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
grep -qE 'Type: +DYN' <<<"$headers" || fail "$program is not position-independent"
grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program is not a position-independent executable"
grep -q GNU_RELRO <<<"$headers" || fail "$program has no read-only relocations"
grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "$program does not bind immediately"
grep -qx __stack_chk_fail <<<"$imports" || fail "$program is not built with the stack protector"
grep -qE '^__[a-z0-9_]+_chk$' <<<"$imports" || fail "$program calls no fortified C library function"

for size in 16 22 24 32 48 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$icon" ] || fail "$icon is missing"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -j16 -N8 -t u1 "$icon" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width $height" = "$size $size" ] || fail "$icon is ${width}x$height"
done

desktop_entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop_entry" || fail "$desktop_entry is not a valid desktop entry"
[ "$(sed -n 's/^Exec=//p' "$desktop_entry")" = lpt1io ] || fail "$desktop_entry does not start lpt1io"
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "$metainfo is not valid"
grep -qx "<image>https://.*/screenshot.png</image>" <(sed 's/^ *//' "$metainfo") ||
    fail "metainfo has no screenshot"
grep -qx "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" <(sed 's/^ *//' "$metainfo") ||
    fail "metainfo does not name the desktop entry"

# The device-file route: ppdev loaded at boot.
modules_load=/usr/lib/modules-load.d/lpt1io.conf
[ "$(grep -v '^#' "$modules_load")" = ppdev ] || fail "$modules_load does not load just ppdev"
if [ -n "$unchecked" ]; then
    echo "SKIP: $program root:lp 50, hardened; desktop entry, icons, metainfo, ppdev; its" \
        "capability unchecked: $unchecked"
    exit 77
fi
echo "PASS: $program root:lp 50 cap_sys_rawio=p, hardened; desktop entry, icons, metainfo, ppdev"
