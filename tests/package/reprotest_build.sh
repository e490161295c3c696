#!/bin/sh
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# One of reprotest's builds, run in its build folder next to the source package: unpacks and
# builds it, and leaves the .deb files here. Where LPT1IO_DEEPER_BUILD names folders, the source
# is unpacked that much deeper, since reprotest's own build paths all have the same depth.
# Before building, it prints each varied setting on a line of its own, "varied NAME: VALUE", for
# the test to check that each variation took effect; it fails when the locale is not installed,
# which would leave C in effect.
set -eu
top=$PWD
source_dir=$top/${LPT1IO_DEEPER_BUILD:+$LPT1IO_DEEPER_BUILD/}lpt1io
echo "varied build folder: $source_dir"
echo "varied user: $(id -un):$(id -gn)"
echo "varied umask: $(umask)"
echo "varied time zone: $(date +%Z%z)"
echo "varied locale: $(locale | sed -n 's/^LC_COLLATE=//p' | tr -d '"')"
echo "varied date: $(date -u +%F)"
locale_errors=$(locale 2>&1 >/dev/null)
[ -z "$locale_errors" ] || { echo "FAIL: $locale_errors" >&2; exit 1; }
mkdir -p "$(dirname "$source_dir")"
dpkg-source --extract lpt1io_*.dsc "$source_dir" >/dev/null
cd "$source_dir"
DEB_BUILD_OPTIONS="nocheck parallel=2" dpkg-buildpackage --no-sign --build=binary --build-profiles=nocheck
built_in=$(dirname "$source_dir")
[ "$built_in" = "$top" ] || mv "$built_in"/*.deb "$top/"
