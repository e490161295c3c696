#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# piuparts, as Debian's archive runs it on every package, on RELEASE (bookworm, trixie, sid), for
# the package built in PACKAGE_DIR: it installs the package and purges it, then installs the
# previous release (previous_release.sh) from a local repository, upgrades it to this one and
# purges that; after each purge nothing may be left that was not there before. The scripts in
# piuparts/ add what piuparts leaves unchecked: the override, /var/lib/lpt1io, capabilities.
# The chroot is a copy of the package build's for RELEASE (sbuild_package.sh), without its
# downloads, with libcap2-bin added to it, so that getcap is there after the purge. piuparts'
# whole log is PACKAGE_DIR/piuparts.log. Without root it exits 77, which ctest counts as skipped.
# Usage: piuparts_package.sh RELEASE PACKAGE_DIR
set -euo pipefail

# shellcheck source=tests/support/release_mirror.sh
source "$(dirname "$0")/../support/release_mirror.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: piuparts needs root"
    exit 77
fi
release=$1
package_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
log=$package_dir/piuparts.log

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

the_package_in() {
    local found
    found=$(find "$1" -maxdepth 1 -name 'lpt1io_*.deb')
    if [ -z "$found" ] || [ "$(wc -l <<<"$found")" -ne 1 ]; then
        fail "not one lpt1io .deb in $1"
    fi
    echo "$found"
}
package=$(the_package_in "$package_dir")
previous_dir=$("$here/previous_release.sh" "$release")
previous_package=$(the_package_in "$previous_dir")
chroot_tarball=$("$here/sbuild_package.sh" "$release" --chroot-only)

work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
repository=$work/previous
mkdir "$repository" "$work/base"
cp "$previous_package" "$repository/"
(cd "$repository" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
tar --xattrs --xattrs-include='*' --directory="$work/base" \
    --exclude='./var/cache/apt/archives/*.deb' --extract --file="$chroot_tarball"

# The release's suites as the package build has them: the first is piuparts' own mirror. The
# base is this run's own copy, so piuparts' copy of it may be hard links.
release_mirror "$release"
read -r _ mirror _ <<<"${mirror_sources[0]}"
options=(
    --existing-chroot="$work/base" --hard-link --tmpdir="$work"
    --distribution="$release" --mirror="$mirror"
    --bindmount="$repository" --extra-repo="deb [trusted=yes] file:$repository ./"
    --fake-essential-packages=libcap2-bin --scriptsdir="$here/piuparts"
    --log-file="$log"
)
for source in "${mirror_sources[@]:1}"; do options+=(--extra-repo="$source"); done
# Unstable's Release file may be past its Valid-Until date (release_mirror.sh).
[ "$release" != sid ] || options+=(--no-check-valid-until)

echo "piuparts on $release: $(basename "$package"), and the upgrade from $(basename "$previous_package")"
# piuparts adds to a log that is there.
rm -f "$log"
# piuparts' mounts in the chroot stay private to it, and go with it if it is killed.
status=0
unshare --mount --propagation private -- piuparts "${options[@]}" "$package" >/dev/null || status=$?
grep -E ' (INFO|ERROR): (PASS|FAIL)' "$log" || true
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    fail "piuparts failed on $release, with status $status; its whole log is $log"
fi
# dpkg's own words in the log: the upgrade was from the previous release to this one.
upgrade="Unpacking lpt1io ($(dpkg-deb --field "$package" Version)) over"
upgrade+=" ($(dpkg-deb --field "$previous_package" Version))"
grep -qF "$upgrade" "$log" || fail "piuparts ran no upgrade test: no \"$upgrade\" in $log"
