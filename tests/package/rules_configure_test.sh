#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's configure as debian/rules runs it, for build options given to the build: the
# compile and link flags hold what those options ask for and all of the hardening but what they
# turn off. And it never compiles through ccache, though a ccache is on PATH, one that fails as
# ccache fails in a build chroot whose user may not make its cache (HOME=/nonexistent).
# Usage: rules_configure_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$(realpath "$1")
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"
# shellcheck source=tests/support/source_mirror.sh
. "$(dirname "$0")/../support/source_mirror.sh"

# The source as it is, but for a debian/ of links, so that the build's files land in the copy.
mirror=$work/source
mirror_source "$source_dir" "$mirror"
ln -s "$source_dir"/debian/* "$mirror/debian/"

# A ccache first on PATH that fails as a real one fails for a user whose HOME is /nonexistent.
fake_bin=$work/bin
mkdir "$fake_bin"
cat >"$fake_bin/ccache" <<'EOF'
#!/bin/sh
echo "ccache: error: Failed to create directory $HOME/.cache/ccache/tmp: Permission denied" >&2
exit 1
EOF
chmod +x "$fake_bin/ccache"

# Each case: the DEB_BUILD_MAINT_OPTIONS given | what the compile flags must hold | what the link
# flags must hold | what the compile flags must not hold; each a flag's beginning.
cases=(
    "optimize=+lto | -flto -D_FORTIFY_SOURCE= -fstack-protector-strong
        | -flto -Wl,-z,relro -Wl,-z,now |"
    "hardening=-fortify | -fstack-protector-strong | -Wl,-z,relro -Wl,-z,now | -D_FORTIFY_SOURCE="
)

# Whether a word of FLAGS begins with FLAG.
holds() { [[ " $1" == *" $2"* ]]; }

for case in "${cases[@]}"; do
    IFS='|' read -r options compile_flags link_flags absent_flags <<<"${case//$'\n'/}"
    read -r options <<<"$options"
    rm -rf "$mirror"/obj-*
    (cd "$mirror" && env -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES -u CFLAGS -u CXXFLAGS \
        -u CPPFLAGS -u LDFLAGS HOME=/nonexistent PATH="$fake_bin:$PATH" \
        DEB_BUILD_MAINT_OPTIONS="$options" debian/rules override_dh_auto_configure) \
        >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; fail "$options: configure failed"; }
    build=$(echo "$mirror"/obj-*)
    cache=$build/CMakeCache.txt
    compile=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$cache")
    link=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' "$cache")
    echo "$options: compile flags $compile; link flags $link"
    for flag in $compile_flags; do
        holds "$compile" "$flag" || fail "$options: the compile flags lack $flag"
    done
    for flag in $link_flags; do
        holds "$link" "$flag" || fail "$options: the link flags lack $flag"
    done
    for flag in $absent_flags; do
        ! holds "$compile" "$flag" || fail "$options: the compile flags hold $flag"
    done

    # One object compiled as the package build compiles it.
    (cd "$build/platform" && env HOME=/nonexistent PATH="$fake_bin:$PATH" make StrToInt.cpp.o) \
        >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "$options: the compile failed"; }
done
echo "PASS: the package's configure takes the options given, with the hardening, without ccache"
