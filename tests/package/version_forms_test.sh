#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The release that the build describes, for each version form that Debian or a derivative gives
# an upload: the source configured with a changelog of that form, then its version-bearing files
# built. CMake's project version, the metainfo's newest release and the manual page's heading must
# name the release, its type and the date of its first upload, and the package tests the files
# that dpkg names after the newest version, without its epoch. A version that does not begin with
# a release fails at configure.
# Usage: version_forms_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$(realpath "$1")
# shellcheck source=tests/support/scratch.sh
. "$(dirname "$0")/../support/scratch.sh"
# shellcheck source=tests/support/source_mirror.sh
. "$(dirname "$0")/../support/source_mirror.sh"

# The source as it is, but for a debian/ that holds only the changelog under test.
mirror=$work/source
mirror_source "$source_dir" "$mirror"
build=$work/build

# Each case: the release, its date, its AppStream type and the package files' version expected,
# then the changelog's entries, newest first, each its version and date. The dates are in UTC,
# which the configures' time zone is 14 hours ahead of: each entry's local date is a day later.
older="| 1.0.0 Mon, 01 Jun 2026 12:00:00 +0000"
first="Tue, 15 Dec 2026 21:30:00 +0000 $older"
later="Mon, 01 Mar 2027 10:00:00 +0000"
cases=(
    # The date in UTC, a day before the entry's own time zone's.
    "1.1.0 2026-12-15 stable 1.1.0 | 1.1.0 Wed, 16 Dec 2026 01:30:00 +0400 $older"
    # Debian's: a rebuild, a non-maintainer upload, a stable update, one carried back to an older
    # release where the version is the same, a backport, an upload to experimental, an epoch.
    "1.1.0 2026-12-15 stable 1.1.0+b1 | 1.1.0+b1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0+nmu1 | 1.1.0+nmu1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0+deb13u1 | 1.1.0+deb13u1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0~deb12u1 | 1.1.0~deb12u1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0~bpo13+1 | 1.1.0~bpo13+1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0~exp1 | 1.1.0~exp1 $first"
    "1.1.0 2027-03-01 stable 1.1.0 | 1:1.1.0 $later | 2.0.0 Tue, 15 Dec 2026 21:30:00 +0000"
    # One carried on by another.
    "1.1.0 2026-12-15 stable 1.1.0+deb13u1+b1 | 1.1.0+deb13u1+b1 Sat, 01 May 2027 10:00:00 +0000
        | 1.1.0+deb13u1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0+deb13u1~deb12u1
        | 1.1.0+deb13u1~deb12u1 Sat, 01 May 2027 10:00:00 +0000 | 1.1.0+deb13u1 $later
        | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0+deb13u1~bpo12+1 | 1.1.0+deb13u1~bpo12+1 $later | 1.1.0 $first"
    # Derivatives': a rebuild, their own change, a stable update and a backport there.
    "1.1.0 2026-12-15 stable 1.1.0build1 | 1.1.0build1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0ubuntu1 | 1.1.0ubuntu1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0ubuntu0.24.04.1
        | 1.1.0ubuntu0.24.04.1 Sat, 01 May 2027 10:00:00 +0000 | 1.1.0ubuntu1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0ubuntu0.1~24.04.1 | 1.1.0ubuntu0.1~24.04.1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0kali1 | 1.1.0kali1 $later | 1.1.0 $first"
    "1.1.0 2026-12-15 stable 1.1.0+devuan1 | 1.1.0+devuan1 $later | 1.1.0 $first"
    # Pre-releases, each dated by its own first upload, and the release after them by its own.
    "1.1.0 2026-12-15 development 1.1.0~alpha1 | 1.1.0~alpha1 $first"
    "1.1.0 2026-12-15 development 1.1.0~beta2 | 1.1.0~beta2 $first"
    "1.1.0 2027-03-01 development 1.1.0~rc2+b1 | 1.1.0~rc2+b1 Sat, 01 May 2027 10:00:00 +0000
        | 1.1.0~rc2 $later | 1.1.0~rc1 $first"
    "1.1.0 2027-03-01 stable 1.1.0 | 1.1.0 $later | 1.1.0~rc1 $first"
)
# Versions that do not begin with a release x.y.z.
refused=(1.1 1.1.0.1 1.1.x)

# Writes the changelog of ENTRY..., each "VERSION DATE".
write_changelog() {
    local entry version date
    for entry in "$@"; do
        read -r version date <<<"$entry"
        printf 'lpt1io (%s) unstable; urgency=medium\n\n  * Upload %s.\n\n' "$version" "$version"
        printf ' -- maintainers <maintainers@users.noreply.c-seed-d8df440a.example>  %s\n\n' "$date"
    done >"$mirror/debian/changelog"
}

# In a time zone far from UTC (UTC+14, as in Kiritimati), where a date taken in local time
# differs from UTC's: POSIX's form needs no time zone database.
configure() {
    TZ='<+14>-14' cmake -S "$mirror" -B "$build" >"$work/configure.log" 2>&1
}

for case in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"${case//$'\n'/}"
    read -r release date type file_version <<<"${fields[0]}"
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
    [ "$newest_release" = "<release version=\"$release\" date=\"$date\" type=\"$type\"/>" ] ||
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
    echo "$newest: $type release $release of $date, package files ${package_files[*]}"
done

for version in "${refused[@]}"; do
    write_changelog "$version Tue, 15 Dec 2026 21:30:00 +0000"
    ! configure || fail "$version: configure took it"
    # CMake wraps its messages.
    tr -s ' \n' ' ' <"$work/configure.log" |
        grep -qF "debian/changelog's version does not begin with a release x.y.z: $version" ||
        { cat "$work/configure.log"; fail "$version: configure failed for another reason"; }
    echo "$version: refused"
done
echo "PASS: every version form configures and builds as its release"
