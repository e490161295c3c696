#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# debian/changelog's newest entry is the release that the build tree describes: CMake's project
# version, the newest release in the metainfo and the manual page's heading, with that entry's
# date in UTC.
# Usage: release_test.sh CHANGELOG METAINFO MANUAL_PAGE PROJECT_VERSION
set -euo pipefail

changelog=$1
metainfo=$2
manual_page=$3
project_version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

version=$(dpkg-parsechangelog --file "$changelog" --show-field Version)
date=$(date --utc --date="@$(dpkg-parsechangelog --file "$changelog" --show-field Timestamp)" +%F)
[ "$project_version" = "$version" ] ||
    fail "CMake's project version is $project_version, debian/changelog's $version"

# The first <release> is the newest, as AppStream orders them.
release=$(grep -m1 -o '<release [^>]*>' "$metainfo") || fail "$metainfo has no <release>"
expected="<release version=\"$version\" date=\"$date\"/>"
[ "$release" = "$expected" ] || fail "$metainfo gives $release, debian/changelog $expected"

# Its first line after the comments.
heading=$(grep -m1 -v '^\.\\"' "$manual_page")
expected=".TH LPT1IO 1 $date \"lpt1io $version\" \"User Commands\""
[ "$heading" = "$expected" ] || fail "$manual_page begins $heading, not $expected"
echo "PASS: version $version of $date"
