#!/usr/bin/env bash
# Configures (once) and builds the project in build/, with warnings as errors: every target, or
# only those named.
# Usage: scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/dependencies.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLPT1IO_WARNINGS_AS_ERRORS=ON >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build --parallel "$(nproc)" "${targets[@]}"
