#!/usr/bin/env bash
# Installs the package with dpkg, checks what it put in place (installed_state.sh), starts the
# program from its menu entry as a member of lp and as a user outside lp (installed_runs.sh),
# then removes the package and checks that nothing of it is left.
#
# All of that happens in a throw-away root (tests/support/throwaway_root.sh), so the machine's own
# system is untouched, which the test checks at the end.
#
# The installed program really obtains port 888 on this machine, and no port instruction may
# ever run here: this test never clicks, types into or otherwise sends input to its window.
# It only starts it, looks at its window and /proc, and kills it.
#
# CAPABILITIES_AT_LOAD is a library which, preloaded, reports the capabilities that the
# libraries' initialisers run with, and whether one can exec a program.
# Usage: with_display.sh bare-x install_test.sh PACKAGE.deb APPLICATION_ID CAPABILITIES_AT_LOAD
set -euo pipefail

# shellcheck source=tests/support/throwaway_root.sh
source "$(dirname "$0")/../support/throwaway_root.sh"
enter_throwaway_root "$@"

deb=$1
app_id=$2
capabilities_at_load=$3
program=/usr/bin/lpt1io
here=$(dirname "$(realpath "$0")")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

package=$(dpkg-deb --field "$deb" Package)
if dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null |
    grep -qvx not-installed; then
    fail "$package is already known to dpkg here; remove it first, this test would replace it"
fi
[ -z "$(dpkg-statoverride --list "$program")" ] ||
    fail "$program already has an owner and mode override; this test would remove it"

work=$(mktemp -d)
member=lpt1io-m$$
installed=false
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if $installed; then
        dpkg --purge "$package" >/dev/null 2>&1 || true
        dpkg-statoverride --remove "$program" 2>/dev/null || true
    fi
    userdel "$member" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Its library dependencies are dpkg-shlibdeps' versioned ones, next to those it cannot see.
depends=$(dpkg-deb --field "$deb" Depends)
for dependency in 'libc6 (>= ' 'libqt6widgets6 (>= ' libcap2-bin fonts-liberation2; do
    [[ ", $depends, " == *", $dependency"* ]] || fail "Depends lacks $dependency: $depends"
done

# What the package would leave behind if removal missed it: its paths not here beforehand.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -vx '' >"$work/paths"
while read -r path; do
    [ -e "$path" ] || echo "$path"
done <"$work/paths" >"$work/new-paths"
grep -qx "$program" "$work/new-paths" || fail "$program exists before installing"

installed=true
dpkg --install "$deb" >/dev/null

"$here/installed_state.sh" "$app_id"

# The device-file route: Debian's udev gives the ports' device files the group lp, with the
# mode 0660 that udev sets where a rule names a group and no mode.
(cd "$work" && { apt-get download -qq -o APT::Sandbox::User=root udev 2>/dev/null ||
    { apt-get update -qq && apt-get download -qq -o APT::Sandbox::User=root udev; }; }) ||
    fail "cannot download Debian's udev to read its rules"
dpkg-deb --fsys-tarfile "$work"/udev_*.deb | tar -x -O ./lib/udev/rules.d/50-udev-default.rules \
    >"$work/udev.rules"
grep -qx 'SUBSYSTEM=="ppdev", GROUP="lp"' "$work/udev.rules" ||
    fail "Debian's udev does not give the parallel ports' device files to the group lp"
getent group lp >/dev/null || fail "there is no group lp"

# The command a desktop menu runs.
desktop_entry=/usr/share/applications/$app_id.desktop
read -ra command <<<"$(sed -n 's/^Exec=//p' "$desktop_entry")"
[ ${#command[@]} -gt 0 ] || fail "$desktop_entry has no Exec line"

useradd --system --no-create-home --home-dir /nonexistent --gid nogroup --groups lp "$member"
display=${DISPLAY:?run this through with_display.sh bare-x}
"$here/installed_runs.sh" "$app_id"

# As a menu would start it, with a bare environment.
environment=(DISPLAY="$display" PATH=/usr/bin:/bin)

# What the libraries' initialisers run with, and that none can exec a program: a
# library preloaded from the system's own folder, as secure-execution mode requires of it.
preload=lpt1io-capabilities-at-load.so
install -m 4755 "$capabilities_at_load" "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$preload"
no_capability='CapInh=0000000000000000 CapPrm=0000000000000000 CapEff=0000000000000000 CapAmb=0000000000000000'
for user in "$member" root; do
    log=$work/preloaded-$user.log
    setpriv --reuid="$user" --regid=nogroup --init-groups -- \
        env -i LD_PRELOAD=$preload "${environment[@]}" "${command[@]}" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do
        grep -q "^exec: " "$log" && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    grep -qx "library initialiser: $no_capability " "$log" ||
        fail "run as $user, the library initialiser held capabilities: $(cat "$log")"
    grep -qx "exec: refused: Operation not permitted" "$log" ||
        fail "run as $user, a library could start a program: $(cat "$log")"
done

dpkg --remove "$package" >/dev/null
while read -r path; do
    [ ! -e "$path" ] || fail "$path is left after removal"
done <"$work/new-paths"
[ -z "$(dpkg-statoverride --list "$program")" ] || fail "the owner and mode override is left"
[ ! -e /var/lib/lpt1io ] || fail "/var/lib/lpt1io is left after removal"
if dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null |
    grep -qvx not-installed; then
    fail "dpkg still records $package"
fi

# An administrator's own override stays as it is, through installation and removal. The
# capability goes only to a binary owned by root that neither its group nor others may write,
# with no set-id bit, that others cannot run; for any other, postinst says why it has none.
overrides=(
    "root lp 750:"
    "root lp 754:"
    "root root 755:every user may run $program"
    "root lp 751:every user may run $program"
    "root lp 770:users other than root may change $program"
    "nobody lp 750:users other than root may change $program"
    "root lp 2750:$program has a set-id bit"
)
for row in "${overrides[@]}"; do
    IFS=: read -r override refusal <<<"$row"
    read -r owner group mode <<<"$override"
    dpkg-statoverride --add "$owner" "$group" "$mode" "$program"
    dpkg --install "$deb" >/dev/null 2>"$work/install.log"
    [ "$(stat -c '%U %G %a' "$program")" = "$override" ] ||
        fail "with the override $override, $program is $(stat -c '%U %G %a' "$program")"
    capability=$(getcap "$program")
    if [ -n "$refusal" ]; then
        [ -z "$capability" ] || fail "with the override $override, $program has $capability"
        grep -qF "$refusal" "$work/install.log" ||
            fail "no warning for the override $override: $(cat "$work/install.log")"
    else
        [ "$capability" = "$program cap_sys_rawio=ep" ] ||
            fail "with the override $override, $program has capabilities '$capability'"
    fi
    dpkg --remove "$package" >/dev/null
    [ "$(dpkg-statoverride --list "$program")" = "$override $program" ] ||
        fail "removal took the administrator's override $override"
    dpkg-statoverride --remove "$program"
done

# An override that the administrator sets after installing is theirs too. A change of mode alone
# keeps the capability, and postinst takes it where the new mode refuses it. It runs here as dpkg
# runs it for a package left half-configured, with no prerm before it: dpkg-reconfigure runs
# prerm first, which takes the capability itself.
dpkg --install "$deb" >/dev/null
dpkg-statoverride --remove "$program"
dpkg-statoverride --add root lp 751 "$program"
chmod 751 "$program"
[ "$(getcap "$program")" = "$program cap_sys_rawio=ep" ] ||
    fail "installed, $program has capabilities '$(getcap "$program")'"
"/var/lib/dpkg/info/$package.postinst" configure "$(dpkg-deb --field "$deb" Version)" \
    >/dev/null 2>"$work/configure.log"
[ -z "$(getcap "$program")" ] ||
    fail "configured with the override root lp 751, $program kept $(getcap "$program")"
grep -qF "every user may run $program" "$work/configure.log" ||
    fail "no warning for the override root lp 751: $(cat "$work/configure.log")"
dpkg --remove "$package" >/dev/null
[ "$(dpkg-statoverride --list "$program")" = "root lp 751 $program" ] ||
    fail "removal took the override that the administrator set after installing"
[ ! -e /var/lib/lpt1io ] || fail "/var/lib/lpt1io is left after removal"
dpkg-statoverride --remove "$program"

# Reinstalled, as in an upgrade, and removed: the file that dpkg unlinks has lost its capability
# first, so a hard link to it keeps none, and the new file has it.
hard_link=/usr/bin/lpt1io-hard-link
unlinked_keeps_no_capability() {
    [ -z "$(getcap "$hard_link")" ] ||
        fail "$1, a hard link to the old $program kept $(getcap "$hard_link")"
    rm "$hard_link"
}
dpkg --install "$deb" >/dev/null
ln "$program" "$hard_link"
dpkg --install "$deb" >/dev/null
unlinked_keeps_no_capability "reinstalled"
[ "$(stat -c '%U:%G %a' "$program")" = "root:lp 750" ] ||
    fail "reinstalled, $program is $(stat -c '%U:%G %a' "$program")"
[ "$(getcap "$program")" = "$program cap_sys_rawio=ep" ] ||
    fail "reinstalled, $program has capabilities '$(getcap "$program")'"
# An upgrade that fails after prerm, in the new version's preinst: the installed version's
# postinst gives the capability back.
failing=$work/failing-upgrade
dpkg-deb --raw-extract "$deb" "$failing"
sed -i 's/^Version: .*/&+1/' "$failing/DEBIAN/control"
printf '#!/bin/sh\nexit 1\n' >"$failing/DEBIAN/preinst"
chmod 755 "$failing/DEBIAN/preinst"
dpkg-deb --build -Znone "$failing" "$failing.deb" >/dev/null
! dpkg --install "$failing.deb" >/dev/null 2>&1 || fail "the upgrade meant to fail did not"
[ "$(dpkg-query --show --showformat='${Version} ${db:Status-Status}' "$package")" = \
    "$(dpkg-deb --field "$deb" Version) installed" ] || fail "the failed upgrade left $package" \
    "$(dpkg-query --show --showformat='${Version} ${db:Status-Status}' "$package")"
[ "$(getcap "$program")" = "$program cap_sys_rawio=ep" ] ||
    fail "after a failed upgrade, $program has capabilities '$(getcap "$program")'"
ln "$program" "$hard_link"
dpkg --remove "$package" >/dev/null
unlinked_keeps_no_capability "removed"
[ -z "$(dpkg-statoverride --list "$program")" ] || fail "the owner and mode override is left"
echo "PASS: installed, ran as a member of lp without capabilities, refused others, removed;" \
    "no capability in any library's initialiser; administrators' overrides kept, the capability" \
    "only where no one but root may change the binary and only root and lp may run it; none" \
    "left on a file that dpkg unlinked; reinstalled; a failed upgrade undone"
