# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A clean root of a Debian release (bookworm, trixie, sid) holding what scripts/dependencies.sh
# installs there: the project's build and test dependencies. mmdebstrap makes it, once per
# release and recipe, in ~/.cache/lpt1io-chroot, under a lock, and renames it into place whole,
# so that one left half-made is never taken for a cached one.
#
# Commands run in it as root, in a private mount namespace, on an overlay of it whose changes go
# to a scratch folder: the cached root stays clean, and two runs at once do not meet.
#
# Usage: source tests/release/release_root.sh
#   run_in_release_root RELEASE BIND... -- COMMAND [ARGUMENT...]
# Each BIND is a folder, FOLDER or FOLDER:PATH_INSIDE, bind-mounted into the root in that order
# (at the same path by default), so one may lie inside another; the command runs in the last.
# Without root it exits 77, which ctest counts as skipped.

# shellcheck source=tests/support/standard_descriptors_only.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/standard_descriptors_only.sh"
# shellcheck source=tests/support/release_mirror.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/release_mirror.sh"

readonly release_root_cache=${XDG_CACHE_HOME:-$HOME/.cache}/lpt1io-chroot
release_root_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly release_root_checkout

# Sets `release_root` to the cached root of RELEASE, making it first when it is not there.
# Leaves descriptor 8 holding a shared lock on it, which keeps a newer recipe's making from
# removing it while it is in use.
find_release_root() {
    local release=$1 dependencies=$release_root_checkout/scripts/dependencies.sh key
    local mirror_sources mirror_options
    release_mirror "$release"
    local sources=("${mirror_sources[@]}")
    # Package lists stay, so that autopkgtest can install the package's dependencies there.
    # dpkg skips its fsync calls, as in the package build's chroot.
    # shellcheck disable=SC2016  # $1 is the hooks' own
    local recipe=(
        mmdebstrap --variant=apt --skip=cleanup/apt/lists --dpkgopt=force-unsafe-io
        "${mirror_options[@]}"
        --customize-hook="copy-in $dependencies /tmp"
        --customize-hook='chroot "$1" /tmp/dependencies.sh'
        --customize-hook='rm "$1/tmp/dependencies.sh"'
        "$release"
    )
    key=$( (printf '%s\n' "${recipe[@]}" "${sources[@]}" | sed "s|$dependencies|dependencies.sh|"
        cat "$dependencies") | sha256sum | cut -c1-16)
    find_cached_root "$release" "$key" "${recipe[@]}" -- "${sources[@]}"
}

# Sets `release_root` to the cached root NAME-KEY, making it first, when it is not there, with
# the mmdebstrap command RECIPE, its target folder and then SOURCES; an older KEY's root of NAME
# goes. Leaves descriptor 8 holding a shared lock on it, as find_release_root does.
# Usage: find_cached_root NAME KEY RECIPE... -- SOURCE...
find_cached_root() {
    local name=$1 key=$2 recipe=() incoming old
    shift 2
    while [ "$1" != -- ]; do recipe+=("$1"); shift; done
    shift
    release_root=$release_root_cache/root-$name-$key
    mkdir -p "$release_root_cache"
    exec 9>"$release_root_cache/root-$name.lock"
    flock 9
    if [ ! -d "$release_root" ]; then
        echo "Making the $name root $release_root"
        incoming=$release_root_cache/incoming-root-$name
        # A making that was killed can leave its mounts behind, /dev/shm a bind of the machine's
        # own among them: they go first, and rm never crosses into another file system.
        findmnt --list --noheadings --output TARGET |
            awk -v under="$incoming/" 'index($0, under) == 1' | sort -r | xargs -r umount --lazy
        rm -rf --one-file-system "$incoming"
        if ! standard_descriptors_only nice "${recipe[@]}" "$incoming" "$@" \
            >"$incoming.log" 2>&1; then
            cat "$incoming.log"
            echo "FAIL: mmdebstrap cannot make the $name root" >&2
            exit 1
        fi
        rm "$incoming.log"
        mv "$incoming" "$release_root"
        # An older recipe's root goes once no run holds it.
        for old in "$release_root_cache/root-$name"-*.lock; do
            if [ "$old" != "$release_root.lock" ] && [ -e "$old" ] &&
                flock --nonblock --exclusive "$old" rm -rf "${old%.lock}"; then
                rm -f "$old"
            fi
        done
    fi
    exec 8>"$release_root.lock"
    flock --shared 8
    exec 9>&-
}

# Run in the private mount namespace: mounts the overlay of ROOT, with /proc, /sys, /dev, a /tmp
# of its own and the binds, then runs the command in it, in the last bind.
# Usage: release_root_enter ROOT SCRATCH BIND... -- COMMAND [ARGUMENT...]
release_root_enter() {
    local root=$1 scratch=$2 binds=() bind merged
    shift 2
    while [ "$1" != -- ]; do binds+=("$1"); shift; done
    shift
    merged=$scratch/root
    mkdir "$scratch/upper" "$scratch/work" "$merged" "$scratch/tmp"
    chmod 1777 "$scratch/tmp"
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$scratch/upper,workdir=$scratch/work" \
        "$merged"
    mount -t proc proc "$merged/proc"
    mount --rbind /sys "$merged/sys"
    mount --rbind /dev "$merged/dev"
    mount --bind "$scratch/tmp" "$merged/tmp"
    cp /etc/resolv.conf "$merged/etc/resolv.conf"
    for bind in "${binds[@]}"; do
        mkdir -p "$merged${bind#*:}"
        mount --bind "${bind%%:*}" "$merged${bind#*:}"
    done
    # shellcheck disable=SC2016  # the inner shell's own
    exec chroot "$merged" env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c 'cd "$0" && exec "$@"' "${binds[-1]#*:}" "$@"
}

run_in_release_root() {
    local release=$1
    shift
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED: the $release root needs root"
        exit 77
    fi
    find_release_root "$release"
    run_in_root "$release_root" "$@"
}

# As run_in_release_root, in an overlay of ROOT, a root that find_cached_root gave.
# Usage: run_in_root ROOT BIND... -- COMMAND [ARGUMENT...]
run_in_root() {
    local root=$1 binds=() scratch status=0
    shift
    while [ "$1" != -- ]; do binds+=("$1"); shift; done
    shift
    scratch=$(mktemp -d)
    # The namespace's mounts, /dev among them, are gone once it ends: only then is the scratch
    # folder removed, from outside.
    unshare --mount --propagation private -- bash -c \
        "set -euo pipefail; $(declare -f release_root_enter); release_root_enter \"\$@\"" \
        bash "$root" "$scratch" "${binds[@]}" -- "$@" || status=$?
    rm -rf "$scratch"
    return "$status"
}
