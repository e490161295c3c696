#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, and those named as
# arguments, where any is missing, on Debian 12 (bookworm), 13 (trixie) or unstable (sid); with
# --run, only those that building and starting the program need. Without root it prints the exact
# apt-get line instead, and fails.
# Usage: scripts/dependencies.sh [--run] [PACKAGE...]
set -euo pipefail

run_only=false
if [ "${1:-}" = --run ]; then
    run_only=true
    shift
fi

# Liberation 2, the font the window is designed with: bookworm has it in fonts-liberation2 (its
# fonts-liberation is version 1), trixie in fonts-liberation (its fonts-liberation2 is an empty
# transitional package), as unstable does. Unstable's os-release names testing's codename, and its
# /etc/debian_version ends in "/sid", as testing's does (tests/release/this_release.sh).
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ $(cat /etc/debian_version 2>/dev/null) == */sid ]] && codename=sid
case $codename in
bookworm) font=fonts-liberation2 ;;
trixie | sid) font=fonts-liberation ;;
*)
    echo "FAIL: Debian 12 (bookworm), 13 (trixie) or unstable (sid) only, not '$codename'" >&2
    exit 1
    ;;
esac

# Building and starting the program: the build tool, the build dependencies that debian/control
# does not keep for the tests (<!nocheck>), and the font.
packages=(build-essential cmake ninja-build pkgconf qt6-base-dev libxcb1-dev "$font")
$run_only || packages+=(
    ccache qt6-base-dev-tools libcap-dev libxcb-damage0-dev
    googletest libgtest-dev libbenchmark-dev
    xvfb x11-utils xdotool openbox wmctrl weston qt6-wayland qt6-gtk-platformtheme
    # A compositor with xdg-activation, which weston lacks, and what lists a compositor's globals.
    sway wayland-utils
    # Whatever could start a process behind the program: D-Bus autolaunch; strace to see it.
    dbus-x11 strace
    # The screen reader's side of accessibility: its bus and registry.
    at-spi2-core
    # The Debian package: building it, checking it, installing it and its capability.
    dpkg-dev debhelper file lintian desktop-file-utils appstream libcap2-bin passwd util-linux mount
    # An access control list on the installed binary, which must cost it its capability.
    acl
    # Built in a clean chroot, built twice to compare, checked as installed by autopkgtest.
    mmdebstrap sbuild uidmap reprotest diffoscope-minimal faketime sudo locales autopkgtest
    # Installed, upgraded and purged by piuparts, in each release's build chroot.
    piuparts
    # Debian 13's sbuild brings up the loopback interface of the build's network namespace with ip.
    iproute2
    # Every file's copyright and licence, checked.
    reuse
)
packages+=("$@")

installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
    sed -n 's/ install ok installed$//p' || true)
missing=()
for package in "${packages[@]}"; do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. As root, run:" >&2
    echo "  apt-get update && ${install[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
# Waits for another apt run to finish rather than failing on its lock.
DEBIAN_FRONTEND=noninteractive "${install[@]}" -qq -o DPkg::Lock::Timeout=60
