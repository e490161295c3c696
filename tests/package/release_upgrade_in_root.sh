#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by release_upgrade_test.sh, as root in a throw-away root of the older release: installs
# OLD.deb, then upgrades the whole system to NEW_RELEASE, with ARCHIVE, which holds NEW.deb, among
# its sources, as `apt full-upgrade` does with the sources switched. Then the system is
# NEW_RELEASE, the program is NEW.deb's, and its owner, group, mode, override and capability are
# the package's own; a member of lp gets its window, and its start-up asks for port 888 alone
# (grant_window.sh, under GRANT_SUPERVISOR, which answers it so that no port is granted).
# With OWNER GROUP MODE, an administrator's override set before the upgrade as README.Debian says,
# that override is kept instead, and the program has the capability CAPABILITY ("none": none).
#
# The upgrade's downloads: with `downloading DOWNLOADED`, apt's own cache folder holds those of
# earlier runs, and once it has what this upgrade needs, and nothing that NEW_RELEASE no longer
# has, the file DOWNLOADED is made; with `copying DOWNLOADS`, they are taken from the folder
# DOWNLOADS, which another run filled, so that the two runs can upgrade at once.
# Usage: release_upgrade_in_root.sh OLD.deb NEW_RELEASE ARCHIVE NEW.deb GRANT_SUPERVISOR
#        downloading DOWNLOADED | copying DOWNLOADS OWNER GROUP MODE CAPABILITY
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/support/release_mirror.sh
source "$here/../support/release_mirror.sh"

# The owner, group and mode that the package's postinst gives the program.
readonly package_override=(root lp 0050)
readonly package_capability=cap_sys_rawio=p

old_deb=$1
new_release=$2
archive=$3
new_deb=$4
supervisor=$5
downloads=$6
downloads_path=$7
shift 7
program=/usr/bin/lpt1io
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The program's owner, group and mode as stat shows them, and its override as
# dpkg-statoverride --list does, from the override's OWNER GROUP MODE.
stat_form() { echo "$1:$2 $(printf %o $((8#$3)))"; }
listed_form() { echo "$1 $2 $(printf %o $((8#$3))) $program"; }

# Its state against OWNER GROUP MODE CAPABILITY; LABEL says when.
# Usage: expect_program LABEL OWNER GROUP MODE CAPABILITY
expect_program() {
    local label=$1 override=("$2" "$3" "$4") capability=$5 state capabilities
    state=$(stat -c '%U:%G %a' "$program")
    [ "$state" = "$(stat_form "${override[@]}")" ] ||
        fail "$label, $program is $state, not $(stat_form "${override[@]}")"
    [ "$(dpkg-statoverride --list "$program")" = "$(listed_form "${override[@]}")" ] ||
        fail "$label, the override is '$(dpkg-statoverride --list "$program")', not" \
            "'$(listed_form "${override[@]}")'"
    capabilities=$(getcap "$program")
    if [ "$capability" = none ]; then
        [ -z "$capabilities" ] || fail "$label, $program has capabilities '$capabilities'"
    else
        [ "$capabilities" = "$program $capability" ] ||
            fail "$label, $program has capabilities '$capabilities', not $capability"
    fi
}

log=$(mktemp)
run_logged() { "$@" >"$log" 2>&1 || { cat "$log"; fail "$* failed"; }; }

run_logged dpkg --install "$old_deb"
if [ $# -eq 4 ]; then
    expected=("$1" "$2" "$3" "$4")
    run_logged dpkg-statoverride --remove "$program"
    run_logged dpkg-statoverride --update --add "$1" "$2" "$3" "$program"
    run_logged dpkg-reconfigure lpt1io
    expect_program "before the upgrade" "${expected[@]}"
else
    expected=("${package_override[@]}" "$package_capability")
    expect_program "before the upgrade" "${expected[@]}"
fi

release_mirror "$new_release"
printf '%s\n' "${mirror_sources[@]}" "deb [trusted=yes] file:$archive ./" >/etc/apt/sources.list
rm -f /etc/apt/sources.list.d/*
for option in "${mirror_options[@]}"; do echo "${option#--aptopt=};"; done \
    >/etc/apt/apt.conf.d/99release-mirror
started=$SECONDS
run_logged apt-get update
if [ "$downloads" = downloading ]; then
    run_logged apt-get full-upgrade --download-only --yes
    echo "$(grep -m1 '^Need to get' "$log" || echo 'Nothing to get'), in $((SECONDS - started)) s"
    run_logged apt-get autoclean
    touch "$downloads_path"
else
    find "$downloads_path" -maxdepth 1 -name '*.deb' \
        -exec cp --target-directory=/var/cache/apt/archives {} +
fi
started=$SECONDS
run_logged apt-get full-upgrade --yes -o Dpkg::Options::=--force-confdef \
    -o Dpkg::Options::=--force-confold
echo "The upgrade took $((SECONDS - started)) s"

[ "$("$here/../release/this_release.sh")" = "$new_release" ] ||
    fail "the system is $("$here/../release/this_release.sh"), not $new_release"
new_version=$(dpkg-deb --field "$new_deb" Version)
installed=$(dpkg-query --show --showformat='${Version} ${db:Status-Abbrev}' lpt1io)
[ "$installed" = "$new_version ii " ] || fail "lpt1io is $installed, not $new_version installed"
packaged=$(dpkg-deb --fsys-tarfile "$new_deb" | tar -xO ."$program" | sha256sum)
[ "$(sha256sum <"$program")" = "$packaged" ] || fail "$program is not the $new_release package's"
expect_program "after the upgrade" "${expected[@]}"
if [ $# -eq 4 ]; then
    echo "PASS: the administrator's override $1 $2 $3 kept, the capability $4"
    exit 0
fi
[ "$(cat /var/lib/lpt1io/statoverride)" = "$(listed_form "${package_override[@]}")" ] ||
    fail "the package's record of its override is '$(cat /var/lib/lpt1io/statoverride)'"
"$here/../support/with_display.sh" bare-x "$here/grant_window.sh" "$supervisor"
echo "PASS: $program $(stat_form "${package_override[@]}") $package_capability, the package's" \
    "override, a member of lp's window and the grant asked for"
