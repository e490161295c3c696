#!/usr/bin/env bash
# debian/changelog's newest entry is the release that the build tree describes: CMake's project
# version, and the newest release in the metainfo, with that entry's date in UTC.
# Usage: release_test.sh CHANGELOG METAINFO PROJECT_VERSION
set -euo pipefail

changelog=$1
metainfo=$2
project_version=$3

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
echo "PASS: version $version of $date"
