#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Differential fuzzing of StrToInt against an independent reference, with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any difference or sanitizer report,
# or an input that runs for five minutes, which only a hang does; however long the inputs take in
# all, they all run, and how many ran each second is a figure it prints.
# Usage: scripts/fuzz.sh [inputs, 2000000 by default] [build directory, build-fuzz/ by default]
set -euo pipefail
cd "$(dirname "$0")/.."
# libFuzzer and its sanitizer runtimes come with clang: the release's own, 14 on Debian 12, 19 on 13.
scripts/dependencies.sh clang libclang-rt-dev

inputs="${1:-2000000}"
build_dir="$(realpath -m "${2:-build-fuzz}")"
seeds="$PWD/tests/fuzz/corpus/StrToInt"

# Coverage instrumentation everywhere, so the fuzzer sees inside the project's StrToInt too.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLPT1IO_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target strtoint_fuzzer

# New inputs go to the build directory; the seeds in the repository stay as they are.
corpus="$build_dir/corpus-StrToInt"
artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
workers="$(nproc)"
inputs_per_worker=$(((inputs + workers - 1) / workers))
# Each input's memory is freed within that input, so a small quarantine still catches any use
# after free; the default one, and filling every allocation, cost over half the time.
export ASAN_OPTIONS="max_malloc_fill_size=0:quarantine_size_mb=8"
# Every worker writes its log, fuzz-<worker>.log, to the current directory, and libFuzzer shows
# each one as its worker ends. Inputs of 128 bytes reach past the 4096-character limit through
# repeats.
rm -f "$build_dir"/fuzz-*.log
status=0
started=$(date +%s%N)
(cd "$build_dir" && tests/fuzz/strtoint_fuzzer -jobs="$workers" -workers="$workers" \
    -runs="$inputs_per_worker" -timeout=300 -max_len=128 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds") || status=$?
took_ms=$((($(date +%s%N) - started) / 1000000))

ran=0
for log in "$build_dir"/fuzz-*.log; do
    done_line="$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" || true)"
    read -r _ worker_ran _ <<<"${done_line:-Done 0 runs}"
    ran=$((ran + worker_ran))
done
if [ "$status" -ne 0 ]; then
    echo "StrToInt fuzzing: FAILED, see the report above; the failing input is in $artifacts" >&2
    exit 1
fi
if [ "$ran" -lt "$inputs" ]; then
    echo "StrToInt fuzzing: FAILED, only $ran of $inputs inputs ran" >&2
    exit 1
fi
echo "StrToInt fuzzing: $ran inputs in $((took_ms / 1000)) s on $workers workers," \
    "$((ran * 1000 / (took_ms > 0 ? took_ms : 1))) inputs/s:" \
    "no difference from the reference, no sanitizer report"
