# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The mirror's suites of a Debian release (bookworm, trixie, sid), and what mmdebstrap needs to
# read them, for the package build's chroots and the releases' roots.
# Usage: source tests/support/release_mirror.sh
#   release_mirror RELEASE
# Sets `mirror_sources`, mmdebstrap's source lines, and `mirror_options`, its options for them.
# shellcheck disable=SC2034  # the caller's
release_mirror() {
    local release=$1
    mirror_sources=("deb http://deb.debian.org/debian $release main")
    mirror_options=()
    if [ "$release" = sid ]; then
        # Unstable has no -updates or -security suite. The mirror serves it as a snapshot whose
        # Release file is past its Valid-Until date; mmdebstrap does not take this machine's apt
        # configuration, so the check is turned off in the root's own (its
        # /etc/apt/apt.conf.d/99mmdebstrap), which the apt runs of sbuild and autopkgtest in it
        # read too. Signatures are still checked.
        mirror_options=(--aptopt='Acquire::Check-Valid-Until "false"')
    else
        mirror_sources+=(
            "deb http://deb.debian.org/debian $release-updates main"
            "deb http://deb.debian.org/debian-security $release-security main"
        )
    fi
}
