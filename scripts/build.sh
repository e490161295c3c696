#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures (once) and builds the project in build/, with warnings as errors: every target, or
# only those named.
# Usage: scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/dependencies.sh"
# The flags Debian builds its packages with, from dpkg-buildflags, with all of its hardening.
buildflags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
compiler_flags="$(buildflags CXXFLAGS) $(buildflags CPPFLAGS)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLPT1IO_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_CXX_FLAGS="$compiler_flags" -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build --parallel "$(nproc)" "${targets[@]}"
