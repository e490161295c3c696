#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Differential fuzzing of StrToInt against an independent reference, with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any difference or sanitizer report,
# and when the inputs do not all run within the time allowed: a minute for every million.
# Usage: scripts/fuzz.sh [inputs, 2000000 by default] [build directory, build-fuzz/ by default]
set -euo pipefail
cd "$(dirname "$0")/.."
# libFuzzer and its sanitizer runtimes come with clang: the release's own, 14 on Debian 12, 19 on 13.
scripts/dependencies.sh clang libclang-rt-dev

inputs="${1:-2000000}"
build_dir="$(realpath -m "${2:-build-fuzz}")"
millions=$(((inputs + 999999) / 1000000))
seconds_allowed=$((millions * 60))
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
(cd "$build_dir" && tests/fuzz/strtoint_fuzzer -jobs="$workers" -workers="$workers" \
    -runs="$inputs_per_worker" -max_total_time="$seconds_allowed" -max_len=128 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds") || status=$?

ran=0
took=0
for log in "$build_dir"/fuzz-*.log; do
    done_line="$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" || true)"
    read -r _ worker_ran _ _ worker_took _ <<<"${done_line:-Done 0 runs in 0 seconds}"
    ran=$((ran + worker_ran))
    took=$((worker_took > took ? worker_took : took))
done
if [ "$status" -ne 0 ]; then
    echo "StrToInt fuzzing: FAILED, see the report above; the failing input is in $artifacts" >&2
    exit 1
fi
if [ "$ran" -lt "$inputs" ]; then
    echo "StrToInt fuzzing: FAILED, only $ran of $inputs inputs ran in ${seconds_allowed} s" >&2
    exit 1
fi
echo "StrToInt fuzzing: $ran inputs in $took s on $workers workers:" \
    "no difference from the reference, no sanitizer report"
