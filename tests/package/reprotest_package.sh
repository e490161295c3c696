#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the source package twice with reprotest and fails, showing diffoscope's report, unless
# the .deb files, the -dbgsym one included, are byte for byte the same. The second build differs
# from the first in its build folder's path and depth, umask (0022, 0002), time zone, locale,
# user and group, and date; each of these is checked in the builds' own output
# (reprotest_build.sh prints them), since reprotest skips some with only a warning.
#
# reprotest runs on this machine (its "null" server) as one user and makes the second build as
# another, through sudo. Both users, their sudo rule and the second build's locale are made in a
# throw-away root (tests/support/throwaway_root.sh), so the machine's own system is left as it was.
# Usage: reprotest_package.sh PACKAGE_DIR, the folder with the source package's .dsc
set -euo pipefail

# shellcheck source=tests/support/throwaway_root.sh
source "$(dirname "$0")/../support/throwaway_root.sh"
enter_throwaway_root "$@"

package_dir=$(realpath "$1")
build_script=$(dirname "$(realpath "$0")")/reprotest_build.sh
readonly first_user=lpt1io-repro1 second_user=lpt1io-repro2
# Estonian sorts letters in an order of its own (z after s), which shows up any order that
# depends on the locale.
readonly second_locale=et_EE.UTF-8
readonly deeper=two/levels

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

localedef --inputfile="${second_locale%.*}" --charmap=UTF-8 "$second_locale"
for user in "$first_user" "$second_user"; do
    useradd --system --user-group --no-create-home --home-dir /nonexistent "$user"
done
echo "$first_user ALL=(ALL:ALL) NOPASSWD: ALL" >/etc/sudoers.d/lpt1io-reprotest
chmod 440 /etc/sudoers.d/lpt1io-reprotest
# reprotest calls "sudo -h localhost ...", which this sudo refuses ("a remote host may only be
# specified when listing privileges"); reprotest finds this one first on its PATH.
cat >/usr/local/bin/sudo <<'END'
#!/bin/sh
if [ "$1" = -h ] && [ "$2" = localhost ]; then shift 2; fi
exec /usr/bin/sudo "$@"
END
chmod 755 /usr/local/bin/sudo

source_root=$work/source
mkdir "$source_root"
dsc=$(find "$package_dir" -maxdepth 1 -name 'lpt1io_*.dsc')
[ -n "$dsc" ] || fail "no source package in $package_dir"
cp "$dsc" "${dsc%.dsc}".tar.* "$build_script" "$source_root/"
chown -R "$first_user:" "$work"

variations=(
    build_path
    "user_group.available+=$second_user:$second_user"
    umask
    timezone
    "locales.locale+=$second_locale"
    "time.faketimes+=+400days"
    "environment.variables+=LPT1IO_DEEPER_BUILD=$deeper"
)
status=0
(cd "$work" && setpriv --reuid="$first_user" --regid="$first_user" --init-groups -- \
    env -i HOME="$work" PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    reprotest --verbose --min-cpus=2 --store-dir="$work/results" \
    --variations="$(IFS=,; echo "${variations[*]}")" \
    --source-root="$source_root" "sh ./$(basename "$build_script")" '*.deb' -- null) \
    >"$work/reprotest.log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
    if [ -s "$work/results/experiment-1.diffoscope.out" ]; then
        cat "$work/results/experiment-1.diffoscope.out"
        fail "the two builds differ; diffoscope's report is above"
    fi
    tail -n 100 "$work/reprotest.log"
    fail "reprotest failed, with status $status"
fi

# The control build's settings, then the experiment's.
grep '^varied ' "$work/reprotest.log" >"$work/varied" || true
[ "$(wc -l <"$work/varied")" -eq 12 ] || fail "not two builds' settings: $(cat "$work/varied")"
for setting in "build folder" user umask "time zone" locale date; do
    mapfile -t values < <(sed -n "s/^varied $setting: //p" "$work/varied")
    [ "${values[0]}" != "${values[1]}" ] ||
        fail "both builds had the same $setting: ${values[0]}"
    echo "$setting: ${values[0]} | ${values[1]}"
done
mapfile -t folders < <(sed -n 's/^varied build folder: //p' "$work/varied")
[ "$(tr -cd / <<<"${folders[0]}" | wc -c)" != "$(tr -cd / <<<"${folders[1]}" | wc -c)" ] ||
    fail "both build folders have the same depth: ${folders[*]}"
grep -q '^varied umask: 0002$' "$work/varied" || fail "no build ran with umask 0002"
grep -q "^varied locale: $second_locale$" "$work/varied" || fail "no build ran in $second_locale"

debs=$(find "$work/results" -path '*control*' -name '*.deb' -printf '%f\n' | sort | tr '\n' ' ')
[[ "$debs" == *lpt1io-dbgsym_* ]] || fail "the builds made no -dbgsym package: $debs"
echo "PASS: identical builds of $debs"
