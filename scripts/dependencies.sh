#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, where any is missing.
# Without root it prints the exact apt-get line instead, and fails.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libcap-dev fonts-liberation2
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb x11-utils xdotool openbox wmctrl
    # The Debian package: building it, checking it, installing it and its capability.
    dpkg-dev file lintian desktop-file-utils appstream libcap2-bin passwd util-linux
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. As root, run:" >&2
    echo "  apt-get update && $install_line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive $install_line -qq
