#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the name by which the scripts and tests know this machine's Debian release: bookworm,
# trixie, or sid for unstable. Unstable's os-release gives testing's codename (forky), and so
# does testing's: both end their /etc/debian_version in "/sid", and both count as sid here.
# Fails on any other system.
set -euo pipefail

if [[ $(cat /etc/debian_version 2>/dev/null) == */sid ]]; then
    echo sid
    exit 0
fi
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case $codename in
bookworm | trixie) echo "$codename" ;;
*)
    echo "FAIL: Debian 12 (bookworm), 13 (trixie) or unstable (sid) only, not '$codename'" >&2
    exit 1
    ;;
esac
