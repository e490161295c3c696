#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the project with warnings as errors and runs every test that needs neither the package
# nor the emulated PC (the window tests on bare X, openbox and weston among them) in a clean root
# of RELEASE (tests/release/release_root.sh): that release's compiler, Qt and CMake, and only
# what scripts/dependencies.sh installs there. The build is from a copy of the checkout's
# tracked files (changes not yet committed included), at /src/lpt1io whatever the checkout's
# path, so that the compiler cache in ~/.cache/lpt1io-chroot/ccache-RELEASE serves every
# checkout.
# Usage: suite_in_root.sh RELEASE
set -euo pipefail

# shellcheck source=tests/release/release_root.sh
source "$(dirname "$0")/release_root.sh"

release=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lpt1io"
(cd "$release_root_checkout" && git ls-files -z |
    tar --null --files-from=- --ignore-failed-read --create --file=-) |
    tar --extract --file=- --directory="$work/lpt1io"
compiler_cache=$release_root_cache/ccache-$release
mkdir -p "$compiler_cache"
run_in_release_root "$release" "$compiler_cache:/root/.cache/ccache" "$work/lpt1io:/src/lpt1io" -- \
    sh -c 'scripts/build.sh &&
        ctest --test-dir build --output-on-failure --timeout 600 --label-exclude "guest|package"'
