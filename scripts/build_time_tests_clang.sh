#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The tests that the package build runs (debian/rules), as the archive's clang rebuilds run them
# and in a build folder whose name has a blank: configured as debhelper configures, with
# CXX=clang++, Debian's flags with all of its hardening and warnings as errors, in
# "build-clang with space/"; only the programs that those tests run are built.
# Usage: scripts/build_time_tests_clang.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencies.sh clang

build_dir="$PWD/build-clang with space"
# A test whose program is left out here fails as not run.
targets=(lpt1io platform_tests real_port_tests session_bus_tests fuzz_corpus_tests
    tst_unit1 tst_application tst_refused_port tst_caption_contrast tst_long_run tst_hostile_texts
    atomic_program ifunc_now ifunc_now_probe ifunc_lazy ifunc_lazy_probe
    ifunc_interposed ifunc_interposed_probe)
excluded_labels=$(sed -n "s/.*--label-exclude '\([^']*\)'.*/\1/p" debian/rules)
if [ -z "$excluded_labels" ]; then
    echo "FAIL: debian/rules excludes no test labels" >&2
    exit 1
fi

# CMake takes the compiler and flags from the environment, as in a package build, where debhelper
# adds CPPFLAGS to CXXFLAGS.
buildflags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
CXX=clang++ CXXFLAGS="$(buildflags CXXFLAGS) $(buildflags CPPFLAGS)" \
    LDFLAGS="$(buildflags LDFLAGS)" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DLPT1IO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 --label-exclude "$excluded_labels"
