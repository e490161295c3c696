#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A user of OLD_RELEASE with its package installed upgrades to NEW_RELEASE, whose archive holds
# NEW_RELEASE's package: `apt full-upgrade` with the sources switched, in a throw-away root
# (release_upgrade_in_root.sh checks the result). Twice, each from a fresh root of OLD_RELEASE:
# with the package's own override, and with an administrator's, OWNER GROUP MODE, set before the
# upgrade, after which the program has the capability CAPABILITY ("none" for none). The second
# starts once the first has downloaded what they need, and the two then upgrade at once.
#
# Both packages come from the same source, so OLD_RELEASE's is installed under a version that
# sorts before NEW_RELEASE's, "~OLD_RELEASE" added, as a stable release's version would; its files
# and scripts are as built.
#
# The root of OLD_RELEASE, with what the package and the checks need, is made with mmdebstrap and
# cached in ~/.cache/lpt1io-chroot (tests/release/release_root.sh), and each run takes an overlay
# of it. So are the upgrade's downloads, bound over the roots' /var/cache/apt/archives, so that a
# second run downloads only what the mirror has changed since. Without root it exits 77, skipped.
# Usage: release_upgrade_test.sh OLD_RELEASE OLD.deb NEW_RELEASE NEW.deb GRANT_SUPERVISOR OWNER
#        GROUP MODE CAPABILITY
set -euo pipefail

# shellcheck source=tests/release/release_root.sh
source "$(dirname "$0")/../release/release_root.sh"

old_release=$1
old_deb=$(realpath "$2")
new_release=$3
new_deb=$(realpath "$4")
supervisor=$5
admin_override=("$6" "$7" "$8")
admin_capability=$9
in_root=$release_root_checkout/tests/package/release_upgrade_in_root.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: the $old_release root needs root"
    exit 77
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$supervisor" "$work/grant_supervisor"

old_version=$(dpkg-deb --field "$old_deb" Version)~$old_release
dpkg-deb --raw-extract "$old_deb" "$work/old"
sed -i "s/^Version: .*/Version: $old_version/" "$work/old/DEBIAN/control"
dpkg-deb --build "$work/old" "$work/old.deb" >/dev/null
# NEW_RELEASE's package in an archive of its own beside the mirror's, which apt reads as the
# apt user.
mkdir "$work/archive"
cp "$new_deb" "$work/archive/"
(cd "$work/archive" && dpkg-scanpackages . 2>/dev/null >Packages) ||
    fail "dpkg-scanpackages cannot index $new_deb"
chmod -R a+rX "$work/archive"

# Installed without recommendations, then and in the upgrade: only what the package and the
# checks need, the package's dependencies as OLD_RELEASE's package names them. Debian 13 has
# useradd no longer among its required packages.
release_mirror "$old_release"
depends=$(dpkg-deb --field "$old_deb" Depends)
# shellcheck disable=SC2016  # $1 is the hook's own
recipe=(
    mmdebstrap --variant=apt --dpkgopt=force-unsafe-io
    --aptopt='APT::Install-Recommends "false"' "${mirror_options[@]}"
    --include=passwd --include=xvfb --include=xdotool
    --customize-hook="chroot \"\$1\" apt-get satisfy --yes '$depends'"
    "$old_release"
)
key=$(printf '%s\n' "${recipe[@]}" "${mirror_sources[@]}" | sha256sum | cut -c1-16)
find_cached_root "upgrade-$old_release" "$key" "${recipe[@]}" -- "${mirror_sources[@]}"

# One run at a time takes the downloads; apt removes there what NEW_RELEASE no longer has.
archives=$release_root_cache/upgrade-archives-$new_release
mkdir -p "$archives/partial"
exec 7>"$archives.lock"
flock 7

# Usage: upgrade DOWNLOADS_BIND -- ARGUMENT..., the in-root script's from its sixth on.
upgrade() {
    run_in_root "$release_root" "$release_root_checkout" "$1" "$work" -- "$in_root" \
        "$work/old.deb" "$new_release" "$work/archive" "$work/archive/$(basename "$new_deb")" \
        "$work/grant_supervisor" "${@:3}"
}
downloads=/var/cache/lpt1io-upgrade-downloads
upgrade "$archives:/var/cache/apt/archives" -- downloading "$work/downloaded" \
    >"$work/own.log" 2>&1 &
own=$!
until [ -e "$work/downloaded" ] || ! kill -0 "$own" 2>/dev/null; do sleep 1; done
if [ -e "$work/downloaded" ]; then
    upgrade "$archives:$downloads" -- copying "$downloads" "${admin_override[@]}" \
        "$admin_capability" >"$work/admin.log" 2>&1 &
    admin=$!
fi
own_status=0 admin_status=0
wait "$own" || own_status=$?
if [ -n "${admin:-}" ]; then
    wait "$admin" || admin_status=$?
else
    echo "not started: the first upgrade ended before its downloads were done" >"$work/admin.log"
    admin_status=1
fi
echo "$old_release to $new_release, with the package's own override:"
cat "$work/own.log"
echo "$old_release to $new_release, with an administrator's override, ${admin_override[*]}:"
cat "$work/admin.log"
[ "$own_status" -eq 0 ] || fail "the upgrade with the package's own override failed"
[ "$admin_status" -eq 0 ] || fail "the upgrade with an administrator's override failed"
echo "PASS: $old_release with its package upgraded to $new_release with its package, with the" \
    "package's own override and with an administrator's"
