#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a Debian release: here when this machine runs that release, otherwise as
# root in a clean root of it (tests/release/release_root.sh), with the checkout and FOLDER
# bind-mounted at their own paths. The command runs in FOLDER. Without root, and not this
# machine's release, it exits 77, which ctest counts as skipped.
# Usage: in_release.sh RELEASE FOLDER COMMAND [ARGUMENT...]
set -euo pipefail

# shellcheck source=tests/release/release_root.sh
source "$(dirname "$0")/release_root.sh"

release=$1
folder=$(realpath "$2")
shift 2
if [ "$("$(dirname "$0")/this_release.sh")" = "$release" ]; then
    cd "$folder"
    exec "$@"
fi
run_in_release_root "$release" "$release_root_checkout" "$folder" -- "$@"
