#!/usr/bin/env bash
# Configures (once) and builds the project in build/, with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/dependencies.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLPT1IO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build --parallel "$(nproc)"
