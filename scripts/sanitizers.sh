#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole project and its tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and runs every test that can run there. Fails on a failing test and on any
# sanitizer report, even one whose process exited 0.
# Usage: scripts/sanitizers.sh [build directory, build-asan/ by default]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh

build_dir="$(realpath -m "${1:-build-asan}")"
logs="$build_dir/sanitizer-reports"

# Left out: "guest" boots an emulated PC, whose Linux has no sanitizer runtime, "package"
# builds and installs the Debian package, which a sanitizer build must never become, and
# "ptrace" runs the program under strace, where LeakSanitizer cannot work.
excluded_labels='^(guest|package|ptrace)$'

sanitizer_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLPT1IO_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_CXX_FLAGS="$sanitizer_flags" -DCMAKE_EXE_LINKER_FLAGS="$sanitizer_flags" >/dev/null

# Every report goes to a file as well as failing its process, so none can pass unseen.
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="detect_leaks=1:log_path=$logs/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="suppressions=$build_dir/lsan.supp:print_suppressions=0"
# Memory that a library under Qt keeps until exit: D-Bus's connection buffers, seen when the
# program runs under X; GLib's, under the GTK platform theme, and on Debian 13 there fontconfig's
# and Mesa's GLX library's too; libwayland-client's proxies, under Wayland. Neither the project's
# code nor Qt is listed.
cat >"$build_dir/lsan.supp" <<'SUPPRESSIONS'
leak:libdbus-1.so
leak:libglib-2.0.so
leak:libfontconfig.so
leak:libGLX_mesa.so
leak:libwayland-client.so
SUPPRESSIONS

# Test discovery runs the test programs too, so the build is under the same watch.
cmake --build "$build_dir" --parallel "$(nproc)"
status=0
ctest --test-dir "$build_dir" --output-on-failure --timeout 900 \
    -LE '^(guest|package|ptrace|program|wayland)$' || status=$?
# Without leak detection: the real program, which refuses every new process from its start-up
# on, while LeakSanitizer's check at exit starts one to look at the others' memory; and the
# window tests on Wayland, whose EGL library is unloaded at exit with memory that only it refers
# to, which no suppression can name once it is gone.
ASAN_OPTIONS="detect_leaks=0:log_path=$logs/asan" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -L '^(program|wayland)$' \
    -LE "$excluded_labels" || status=$?

reports=("$logs"/*)
if [ -e "${reports[0]}" ]; then
    echo "Sanitizer reports:" >&2
    for report in "${reports[@]}"; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    exit 1
fi
exit "$status"
