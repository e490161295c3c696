#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the package as Debian's build daemons do: the source package from the checkout's
# tracked files (changes not yet committed included) or from COMMIT's, then its binary packages
# with sbuild in a clean chroot of RELEASE (bookworm, trixie, sid) that holds only
# build-essential and what debian/control declares. The build runs the package's tests, as on
# the build daemons. Leaves the .dsc and its tarball, the .deb files, the .buildinfo, the
# .changes of the source and of the binaries, and sbuild's log (sbuild.log) in OUTPUT_DIR,
# emptied first.
#
# The chroot is a tarball made by mmdebstrap, one per release, cached in
# ~/.cache/lpt1io-chroot/sbuild and made again only when debian/control's source stanza or the
# recipe below changes. It also holds the build dependencies' .deb files, those for the tests
# included, downloaded but not installed, so that sbuild installs them without fetching them
# again; they are not installed, so a build dependency that debian/control leaves out is missing
# in the build.
#
# sbuild's unshare mode runs as a user with subordinate ids; that user and its /etc/subuid and
# /etc/subgid entries are made in a throw-away root (tests/support/throwaway_root.sh), so this
# machine's own system is left as it was.
# Usage: sbuild_package.sh RELEASE OUTPUT_DIR [COMMIT]
#        sbuild_package.sh RELEASE --chroot-only, which makes the chroot (unless it is cached),
#        builds nothing and prints the chroot tarball's path
set -euo pipefail

# shellcheck source=tests/support/throwaway_root.sh
source "$(dirname "$0")/../support/throwaway_root.sh"
# shellcheck source=tests/support/standard_descriptors_only.sh
source "$(dirname "$0")/../support/standard_descriptors_only.sh"
# shellcheck source=tests/support/release_mirror.sh
source "$(dirname "$0")/../support/release_mirror.sh"
enter_throwaway_root "$@"

readonly suite=$1
output=$(realpath -m -- "$2")
checkout=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
readonly cache=${XDG_CACHE_HOME:-$HOME/.cache}/lpt1io-chroot/sbuild
readonly builder=lpt1io-builder
# At most two cores.
readonly build_options=parallel=2
release_mirror "$suite"
readonly sources=("${mirror_sources[@]}")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# COMMIT's files, or the tracked files as they are in the work tree; one deleted but not yet
# committed is left out.
source_copy=$work/source/lpt1io
mkdir -p "$source_copy"
if [ -n "${3:-}" ]; then
    git -C "$checkout" archive "$3" | tar --extract --file=- --directory="$source_copy"
else
    (cd "$checkout" && git ls-files -z |
        tar --null --files-from=- --ignore-failed-read --create --file=-) |
        tar --extract --file=- --directory="$source_copy"
fi
# The source package and its upload's .changes, as dpkg-buildpackage --build=source makes them;
# sbuild's .changes holds only the binaries.
(cd "$work/source" && dpkg-source --build lpt1io >/dev/null) || fail "dpkg-source cannot build the source package"
dsc=$(find "$work/source" -maxdepth 1 -name 'lpt1io_*.dsc')
(cd "$source_copy" && dpkg-genchanges --build=source -O"${dsc%.dsc}_source.changes" >/dev/null) ||
    fail "dpkg-genchanges cannot describe the source upload"

# The recipe of the chroot; a change to it, or to the build dependencies, makes a new one.
# Hooks run with the chroot's folder as $1: the downloads of the build dependencies and of the
# fakeroot that sbuild adds are kept in apt's cache, and nothing else is. dpkg skips its fsync
# calls in the chroot, as in sbuild-createchroot's: a chroot thrown away after each build needs
# no crash safety, and the calls made installing the build dependencies take minutes here.
control=$source_copy/debian/control
# shellcheck disable=SC2016  # $1 is the hooks' own
recipe=(
    mmdebstrap --variant=buildd --skip=cleanup/apt --dpkgopt=force-unsafe-io "${mirror_options[@]}"
    --customize-hook='mkdir -p "$1/tmp/lpt1io/debian"'
    --customize-hook="copy-in $control /tmp/lpt1io/debian"
    --customize-hook='chroot "$1" apt-get clean'
    --customize-hook='chroot "$1" apt-get build-dep --download-only --yes /tmp/lpt1io'
    --customize-hook='chroot "$1" apt-get install --download-only --yes fakeroot'
    --customize-hook='rm -rf "$1/tmp/lpt1io"'
    "$suite"
)
key=$( (printf '%s\n' "${recipe[@]}" "${sources[@]}" | sed "s|$control|debian/control|"
    sed '/^$/q' "$control") | sha256sum | cut -c1-16)

# Sets `chroot_tarball`, making it first when it is not cached. The tarball is renamed into place
# whole, so that one left half-made is never taken for a cached one; an older one is never used
# again.
find_cached_chroot() {
    mkdir -p "$cache"
    exec 9>"$cache/$suite.lock"
    flock 9
    chroot_tarball=$cache/$suite-$key.tar
    if [ ! -f "$chroot_tarball" ]; then
        echo "Making the $suite chroot $chroot_tarball" >&2
        rm -f "$cache/$suite"-*.tar
        standard_descriptors_only nice "${recipe[@]}" "$cache/incoming-$suite.tar" "${sources[@]}" \
            >"$work/mmdebstrap.log" 2>&1 ||
            { cat "$work/mmdebstrap.log"; fail "mmdebstrap cannot make the chroot"; }
        mv "$cache/incoming-$suite.tar" "$chroot_tarball"
    fi
    exec 9>&-
}
find_cached_chroot
if [ "$2" = --chroot-only ]; then
    echo "$chroot_tarball"
    exit 0
fi

# The builder and its subordinate ids, which newuidmap and newgidmap map into the chroot.
home=$work/home
useradd --create-home --home-dir "$home" --key SUB_UID_COUNT=0 --key SUB_GID_COUNT=0 "$builder"
usermod --add-subuids 100000-165535 --add-subgids 100000-165535 "$builder"
# The cache is root's: the builder reads the tarball through a read-only bind mount.
builds=$work/builds
mkdir "$builds"
cp "$dsc" "${dsc%.dsc}".tar.* "${dsc%.dsc}_source.changes" "$builds/"
touch "$builds/chroot.tar"
chown -R "$builder:" "$builds"
mount --bind -o ro "$chroot_tarball" "$builds/chroot.tar"
trap 'umount "$builds/chroot.tar"; rm -rf "$work"' EXIT

status=0
(cd "$builds" && setpriv --reuid="$builder" --regid="$builder" --init-groups -- \
    env -i HOME="$home" USER="$builder" LOGNAME="$builder" PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEB_BUILD_OPTIONS="$build_options" \
    sbuild --chroot-mode=unshare --chroot="$builds/chroot.tar" --dist="$suite" \
    --no-run-lintian --no-run-autopkgtest --no-run-piuparts \
    --nolog --build-dir="$builds" "$(basename "$dsc")") >"$work/sbuild.log" 2>&1 || status=$?

rm -rf "$output"
mkdir -p "$output"
mv "$work/sbuild.log" "$output/"
if [ "$status" -ne 0 ]; then
    tail -n 200 "$output/sbuild.log"
    fail "sbuild failed, with status $status; its whole log is $output/sbuild.log"
fi
find "$builds" -maxdepth 1 -type f -name 'lpt1io*' -exec mv --target-directory="$output" {} +
ls "$output"
