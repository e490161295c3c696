#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The release that the build describes, for each version form that Debian gives an upload: the
# source configured with a changelog of that form, then its version-bearing files built. CMake's
# project version, the metainfo's newest release and the manual page's heading must name the
# release and the date of its first upload, and the package tests the files that dpkg names
# after the newest version, without its epoch.
# Usage: version_forms_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$(realpath "$1")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The source as it is, but for a debian/ that holds only the changelog under test.
mirror=$work/source
mkdir -p "$mirror/debian"
for entry in "$source_dir"/*; do
    if [ -e "$entry" ] && [ "$(basename "$entry")" != debian ]; then ln -s "$entry" "$mirror/"; fi
done
build=$work/build

# Each case: the release, its date and the package files' version expected, then the changelog's
# entries, newest first, each its version and date.
cases=(
    # The date in UTC, a day before the entry's own time zone's.
    "1.0.0 2026-12-15 1.0.0 | 1.0.0 Wed, 16 Dec 2026 01:30:00 +0400
        | 0.9.0 Mon, 01 Jun 2026 12:00:00 +0000"
    "1.0.0 2026-12-15 1.0.0+b1 | 1.0.0+b1 Mon, 01 Mar 2027 10:00:00 +0000
        | 1.0.0 Tue, 15 Dec 2026 21:30:00 +0000 | 0.9.0 Mon, 01 Jun 2026 12:00:00 +0000"
    "1.0.0 2026-12-15 1.0.0+nmu1 | 1.0.0+nmu1 Mon, 01 Mar 2027 10:00:00 +0000
        | 1.0.0 Tue, 15 Dec 2026 21:30:00 +0000 | 0.9.0 Mon, 01 Jun 2026 12:00:00 +0000"
    "1.0.0 2026-12-15 1.0.0+deb13u1 | 1.0.0+deb13u1 Mon, 01 Mar 2027 10:00:00 +0000
        | 1.0.0 Tue, 15 Dec 2026 21:30:00 +0000 | 0.9.0 Mon, 01 Jun 2026 12:00:00 +0000"
    "1.0.0 2026-12-15 1.0.0~bpo13+1 | 1.0.0~bpo13+1 Mon, 01 Mar 2027 10:00:00 +0000
        | 1.0.0 Tue, 15 Dec 2026 21:30:00 +0000 | 0.9.0 Mon, 01 Jun 2026 12:00:00 +0000"
    "1.0.0 2027-03-01 1.0.0 | 1:1.0.0 Mon, 01 Mar 2027 10:00:00 +0000
        | 2.0.0 Tue, 15 Dec 2026 21:30:00 +0000"
    "1.0.0 2026-12-15 1.0.0+deb13u1+b1 | 1.0.0+deb13u1+b1 Sat, 01 May 2027 10:00:00 +0000
        | 1.0.0+deb13u1 Mon, 01 Mar 2027 10:00:00 +0000 | 1.0.0 Tue, 15 Dec 2026 21:30:00 +0000"
)

# Writes the changelog of ENTRY..., each "VERSION DATE".
write_changelog() {
    local entry version date
    for entry in "$@"; do
        read -r version date <<<"$entry"
        printf 'lpt1io (%s) unstable; urgency=medium\n\n  * Upload %s.\n\n' "$version" "$version"
        printf ' -- maintainers <maintainers@users.noreply.c-seed-d8df440a.example>  %s\n\n' "$date"
    done >"$mirror/debian/changelog"
}

configure() {
    cmake -S "$mirror" -B "$build" >"$work/configure.log" 2>&1
}

for case in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"${case//$'\n'/}"
    read -r release date file_version <<<"${fields[0]}"
    write_changelog "${fields[@]:1}"
    newest=$(read -r version _ <<<"${fields[1]}" && echo "$version")

    configure || { cat "$work/configure.log"; fail "$newest: configure failed"; }
    cmake --build "$build" --target packaging_files >"$work/build.log" 2>&1 ||
        { cat "$work/build.log"; fail "$newest: the build failed"; }

    project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    [ "$project_version" = "$release" ] || fail "$newest: project version $project_version"
    # The first <release> is the newest, as AppStream orders them.
    metainfo=$(find "$build/packaging" -name '*.metainfo.xml')
    newest_release=$(grep -m1 -o '<release [^>]*>' "$metainfo") || fail "$metainfo has no <release>"
    [ "$newest_release" = "<release version=\"$release\" date=\"$date\"/>" ] ||
        fail "$newest: the metainfo gives $newest_release"
    # The first line after the page's comments.
    heading=$(zcat "$build/packaging/lpt1io.1.gz" | grep -m1 -v '^\.\\"')
    [ "$heading" = ".TH LPT1IO 1 $date \"lpt1io $release\" \"User Commands\"" ] ||
        fail "$newest: the manual page begins $heading"
    mapfile -t package_files < <(ctest --test-dir "$build" --show-only=json-v1 |
        grep -o '/lpt1io_[^/" ]*' | cut -c2- | sort -u)
    [ ${#package_files[@]} -gt 0 ] || fail "$newest: no package test names a package file"
    for file in "${package_files[@]}"; do
        [[ "$file" == "lpt1io_${file_version}_"* ]] || fail "$newest: a package test takes $file"
    done
    echo "$newest: release $release of $date, package files ${package_files[*]}"
done

# A pre-release is not the release it leads to.
write_changelog "1.0.0~rc1 Tue, 15 Dec 2026 21:30:00 +0000"
! configure || fail "1.0.0~rc1: configure took it"
# CMake wraps its messages.
tr -s ' \n' ' ' <"$work/configure.log" |
    grep -q "debian/changelog's version is not a release.*: 1.0.0~rc1" ||
    { cat "$work/configure.log"; fail "1.0.0~rc1: configure failed for another reason"; }
echo "PASS: every version form configures and builds as its release"
