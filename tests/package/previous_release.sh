#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's previous release, built for RELEASE (bookworm, trixie, sid): debian/changelog's
# previous entry, built by sbuild_package.sh from the last commit where that entry was the
# newest, on the checkout's first-parent line. Built once per commit and release, cached in
# ~/.cache/lpt1io-chroot/previous-COMMIT-RELEASE under a lock, and renamed into place whole, so
# that one left half-made is never taken for a cached one; an older commit's is removed then.
# Its chroot is the one for that commit's debian/control, the package build's own while the build
# dependencies are the same. Prints the folder, which holds sbuild_package.sh's output.
# Usage: previous_release.sh RELEASE
set -euo pipefail

readonly release=$1
here=$(dirname "$0")
checkout=$(git -C "$here" rev-parse --show-toplevel)
readonly cache=${XDG_CACHE_HOME:-$HOME/.cache}/lpt1io-chroot

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

newest_entry_at() {
    git -C "$checkout" show "$1:debian/changelog" | dpkg-parsechangelog --file - --show-field Version
}

# The work tree's changelog, as sbuild_package.sh builds it.
previous=$(dpkg-parsechangelog --file "$checkout/debian/changelog" --offset 1 --count 1 \
    --show-field Version)
[ -n "$previous" ] || fail "debian/changelog has no previous entry"
commit=
if [ "$(newest_entry_at HEAD)" = "$previous" ]; then
    commit=$(git -C "$checkout" rev-parse HEAD)
else
    # The commit after the last one with that entry on top changed the changelog.
    for changed in $(git -C "$checkout" rev-list --first-parent HEAD -- debian/changelog); do
        if git -C "$checkout" rev-parse --verify --quiet "$changed^" >/dev/null &&
            [ "$(newest_entry_at "$changed^")" = "$previous" ]; then
            commit=$(git -C "$checkout" rev-parse "$changed^")
            break
        fi
    done
fi
[ -n "$commit" ] || fail "no commit has $previous as debian/changelog's newest entry"

packages=$cache/previous-$commit-$release
mkdir -p "$cache"
exec 9>"$cache/previous-$release.lock"
flock 9
if [ ! -d "$packages" ]; then
    echo "Building $previous for $release from $commit" >&2
    incoming=$cache/incoming-previous-$release
    rm -rf "$incoming" "$cache/previous-"*"-$release"
    "$here/sbuild_package.sh" "$release" "$incoming" "$commit" >&2
    mv "$incoming" "$packages"
fi
exec 9>&-
echo "$packages"
