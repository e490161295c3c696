#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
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
# libraries' initialisers run with, and whether one can start a process or exec a program.
# PLANTED_THEME is a Qt platform theme plugin that says on stderr when it is loaded.
# STOP_AT_LOAD is a library which, preloaded, stops the process once the start-up step is done;
# PLANTED_ICON_ENGINE an icon engine plugin that says on stderr when it is loaded.
# RAW_IO_AT_AUDIT is an audit module that says whether CAP_SYS_RAWIO is permitted and can be
# raised, and ends the process before the program runs.
# Usage: with_display.sh bare-x install_test.sh PACKAGE.deb APPLICATION_ID CAPABILITIES_AT_LOAD
#        PLANTED_THEME STOP_AT_LOAD PLANTED_ICON_ENGINE RAW_IO_AT_AUDIT
set -euo pipefail

# shellcheck source=tests/support/throwaway_root.sh
source "$(dirname "$0")/../support/throwaway_root.sh"
# shellcheck source=tests/support/wait_until.sh
source "$(dirname "$0")/../support/wait_until.sh"
enter_throwaway_root "$@"

deb=$1
app_id=$2
capabilities_at_load=$3
planted_theme=$4
stop_at_load=$5
planted_icon_engine=$6
raw_io_at_audit=$7
program=/usr/bin/lpt1io
here=$(dirname "$(realpath "$0")")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

package=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)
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
for dependency in 'libc6 (>= ' 'libqt6widgets6 (>= ' libcap2-bin \
    'fonts-liberation (>= 1:2) | fonts-liberation2'; do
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
# libcap2-bin too, to put back after taking it away below.
download() { apt-get download -qq -o APT::Sandbox::User=root udev libcap2-bin; }
(cd "$work" && { download 2>/dev/null || { apt-get update -qq && download; }; }) ||
    fail "cannot download Debian's udev and libcap2-bin"
# Debian 12 keeps the rules under /lib, Debian 13 under /usr/lib.
dpkg-deb --fsys-tarfile "$work"/udev_*.deb |
    tar -x -O --wildcards './*lib/udev/rules.d/50-udev-default.rules' >"$work/udev.rules"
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

# A root that has given up its powers (SECBIT_NOROOT, no capability, CAP_SYS_RAWIO still in its
# bounding set) may not start the program: the file's capability would be permitted to it
# without secure-execution mode, and code of its own, as an audit module, could raise it. Root
# with its capabilities starts it, and its audit module ends it before the start-up step. strace
# answers every ioperm and iopl all the same, should the module not load.
audit=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/lpt1io-raw-io-at-audit.so
install -m 644 "$raw_io_at_audit" "$audit"
# Usage: audited LOG [SETPRIV_OPTION...]
audited() {
    local log=$1
    shift
    status=0
    strace -f -qq -e trace=ioperm,iopl -e signal=none -e inject=ioperm,iopl:error=EPERM \
        -o "$log.strace" setpriv "$@" -- env -i LD_AUDIT="$audit" "$program" >"$log" 2>&1 ||
        status=$?
    ! grep -qE 'io(perm|pl)\(' "$log.strace" ||
        fail "audited, $program asked for port access: $(cat "$log.strace")"
}
log=$work/noroot.log
audited "$log" --securebits=+noroot,+noroot_locked --inh-caps=-all --ambient-caps=-all
! grep -q "audit module: CAP_SYS_RAWIO" "$log" ||
    fail "root without capabilities started $program with an audit module: $(cat "$log")"
if [ "$status" -ne 126 ] || ! grep -q "Permission denied" "$log"; then
    fail "root without capabilities got status $status: $(cat "$log")"
fi
log=$work/root.log
audited "$log"
if [ "$status" -ne 0 ] || ! grep -qx "audit module: CAP_SYS_RAWIO permitted" "$log"; then
    fail "root with its capabilities, audited, got status $status: $(cat "$log")"
fi
rm "$audit"

# In a user namespace of its own, as a container's, the file capability takes effect against that
# namespace and no port can be granted: the start with the capability must be skipped, for that
# reason. Its maps are the initial namespace's identity map, which root may give it, so that the
# maps cannot tell the two apart.
namespace_mapped=$work/namespace-mapped
mkfifo "$namespace_mapped"
# shellcheck disable=SC2016  # expanded by the shell in the namespace
unshare --user -- sh -c 'read -r _ <"$1" && shift && exec "$@"' sh "$namespace_mapped" \
    "$here/installed_runs.sh" "$app_id" >"$work/namespace.log" 2>&1 &
pid=$!
pids+=("$pid")
namespace_entered() {
    kill -0 "$pid" 2>/dev/null || fail "unshare ended early: $(cat "$work/namespace.log")"
    [ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/self/ns/user)" ]
}
wait_until namespace_entered || fail "unshare made no user namespace"
echo '0 0 4294967295' >"/proc/$pid/uid_map"
echo '0 0 4294967295' >"/proc/$pid/gid_map"
echo >"$namespace_mapped"
status=0
wait "$pid" || status=$?
reason="not in the initial user namespace but in user:\[[0-9]*\], whose uid_map is '0 0 4294967295'"
if [ "$status" -ne 77 ] || ! grep -q "^SKIP: .*$reason" "$work/namespace.log"; then
    fail "in a user namespace of its own, the start with the capability was not skipped for it" \
        "(status $status): $(cat "$work/namespace.log")"
fi

# As a menu would start it, with a bare environment.
environment=(DISPLAY="$display" PATH=/usr/bin:/bin)

# What the libraries' initialisers run with, and that none can start a process or exec a
# program: a library preloaded from the system's own folder, as secure-execution mode requires
# of it.
preload=lpt1io-capabilities-at-load.so
install -m 4755 "$capabilities_at_load" "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$preload"
no_capability='CapInh=0000000000000000 CapPrm=0000000000000000 CapEff=0000000000000000 CapAmb=0000000000000000'
for user in "$member" root; do
    log=$work/preloaded-$user.log
    setpriv --reuid="$user" --regid=nogroup --init-groups -- \
        env -i LD_PRELOAD=$preload "${environment[@]}" "${command[@]}" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_until grep -qs "^exec: " "$log" || fail "run as $user, the program did not start: $(cat "$log")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    grep -qx "library initialiser: $no_capability " "$log" ||
        fail "run as $user, the library initialiser held capabilities: $(cat "$log")"
    for refusal in "fork: refused: Operation not permitted" \
        "vfork: refused: Operation not permitted" "clone: refused: Operation not permitted" \
        "clone3: refused: Function not implemented" "exec: refused: Operation not permitted"; do
        grep -qxF "$refusal" "$log" ||
            fail "run as $user, a library could start a process or program: $(cat "$log")"
    done
done

# Started from a hard link in a folder where users may put files beside it, the program is
# granted no port: Qt would load the plugins and read the qt.conf that they put there. It says
# why, and started from its installed place, it asks for the grant. strace, as root, starts it
# as the member of lp with its capability (under a tracer without CAP_SYS_PTRACE the kernel
# would leave the capability off) and answers every ioperm itself, so that no port is granted.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
sticky=/usr/local/lib/lpt1io-sticky
owned=/usr/local/lib/lpt1io-owned
mkdir -m 1777 "$sticky"
mkdir -m 755 "$owned"
chown "$member" "$owned"
for folder in "$sticky" "$owned"; do
    ln "$program" "$folder/lpt1io"
    mkdir "$folder/platformthemes"
    cp "$planted_theme" "$folder/platformthemes/"
    printf '[Paths]\nPlugins=/usr/lib/%s/qt6/plugins\n' "$multiarch" |
        tee "$folder/qt.conf" >"$folder/qt6.conf"
done
title='LPT1 I/O Example'
# Whether the program that strace runs as $tracer shows its window; fails once it has ended.
window_up() {
    kill -0 "$tracer" 2>/dev/null || fail "$1, it ended early: $(cat "$log")"
    xdotool search --all --onlyvisible --name "^$title\$" >/dev/null 2>&1
}
for started in "$program" "$sticky/lpt1io" "$owned/lpt1io"; do
    log=$work/linked.log
    strace -f -qq -e trace=ioperm -e signal=none -e inject=ioperm:error=EPERM -o "$log.strace" \
        -u "$member" \
        env -i "${environment[@]}" "$started" >"$log" 2>&1 &
    tracer=$!
    pids+=("$tracer")
    wait_until window_up "started as $started" ||
        fail "started as $started, no window appeared: $(cat "$log")"
    pid=$(pgrep -P "$tracer")
    [ "$(readlink "/proc/$pid/exe")" = "$started" ] || fail "strace did not start $started"
    # AT_SECURE (23): it runs with its capability.
    at_secure=$(od -An -v -t u8 "/proc/$pid/auxv" | tr -s ' ' '\n' | grep -v '^$' |
        paste - - | awk '$1 == 23 { print $2 }')
    [ "$at_secure" = 1 ] || fail "started as $started under strace, it lacks its capability"
    kill "$pid"
    wait "$tracer" || true
    if [ "$started" = "$program" ]; then
        grep -qE 'ioperm\(0x378, 0x1, 1\) += -1 EPERM .*\(INJECTED\)' "$log.strace" ||
            fail "started as $program, it asked for no grant: $(cat "$log.strace")"
    else
        ! grep -q 'ioperm(' "$log.strace" ||
            fail "started as $started, it asked for a grant: $(cat "$log.strace")"
        why="lpt1io: ${started%/*} may be changed by users other than root, so it does not ask"
        grep -qxF "$why for direct port access" "$log" ||
            fail "started as $started, it did not say why it asks for no grant: $(cat "$log")"
        grep -qx "planted theme plugin: loaded" "$log" ||
            fail "started as $started, Qt did not load the plugin beside it: $(cat "$log")"
    fi
done
rm -r "$sticky" "$owned"

# Started from a folder of a member of lp that holds an icon engine plugin, stopped once the
# start-up step is done, and let go on after an upgrade has replaced the program's file: Qt then
# finds no folder of the program's and would take plugins from the working folder. The step has
# left that for /, so the plugin never loads, and the window runs without any capability.
stop_preload=lpt1io-stop-at-load.so
install -m 4755 "$stop_at_load" "/usr/lib/$multiarch/$stop_preload"
callers=/usr/local/lib/lpt1io-callers
mkdir -m 755 "$callers" "$callers/iconengines"
cp "$planted_icon_engine" "$callers/iconengines/"
chown -R "$member" "$callers"
log=$work/upgraded.log
(cd "$callers" &&
    exec strace -f -qq -e trace=ioperm -e signal=none -e inject=ioperm:error=EPERM \
        -o "$log.strace" -u "$member" \
        env -i LD_PRELOAD=$stop_preload "${environment[@]}" "$program") >"$log" 2>&1 &
tracer=$!
pids+=("$tracer")
stopped_after_start_up() {
    kill -0 "$tracer" 2>/dev/null || fail "started from $callers, it ended early: $(cat "$log")"
    pid=$(pgrep -P "$tracer") && grep -qx "stop at load: stopping" "$log" &&
        [[ $(cut -d' ' -f3 "/proc/$pid/stat") == [tT] ]]
}
wait_until stopped_after_start_up ||
    fail "started from $callers, it did not stop after its start-up: $(cat "$log")"
pids+=("$pid")
working_folder=$(readlink "/proc/$pid/cwd")
dpkg --install "$deb" >/dev/null
[ "$(readlink "/proc/$pid/exe")" = "$program (deleted)" ] ||
    fail "the upgrade left the stopped program's file: $(readlink "/proc/$pid/exe")"
kill -CONT "$pid"
wait_until window_up "let go on after the upgrade" ||
    fail "let go on after the upgrade, no window appeared: $(cat "$log")"
held=$(grep -E '^Cap(Inh|Prm|Eff|Amb):' "/proc/$pid/status" | grep -v ':\s0\{16\}$' || true)
kill "$pid"
wait "$tracer" || true
grep -qE 'ioperm\(0x378, 0x1, 1\) += -1 EPERM .*\(INJECTED\)' "$log.strace" ||
    fail "started from $callers, it asked for no grant: $(cat "$log.strace")"
! grep -qx "planted icon engine plugin: loaded" "$log" ||
    fail "let go on after the upgrade, Qt loaded the plugin of the folder it was started from"
[ -z "$held" ] || fail "let go on after the upgrade, it holds capabilities: $held"
[ "$working_folder" = / ] ||
    fail "stopped after its start-up, it worked in $working_folder, not in /"
rm -r "$callers" "/usr/lib/$multiarch/$stop_preload"

# With CAP_SYS_RAWIO out of the bounding set the program starts all the same: its raise of the
# capability is refused, it asks for no grant, and its window comes up.
log=$work/bounded.log
setpriv --bounding-set=-sys_rawio \
    strace -f -qq -e trace=capset,ioperm -e signal=none -e inject=ioperm:error=EPERM \
    -o "$log.strace" -u "$member" env -i "${environment[@]}" "$program" >"$log" 2>&1 &
tracer=$!
pids+=("$tracer")
wait_until window_up "without CAP_SYS_RAWIO" ||
    fail "without CAP_SYS_RAWIO, no window appeared: $(cat "$log")"
kill "$(pgrep -P "$tracer")"
wait "$tracer" || true
grep -qE '^[0-9]+ +capset\(.* = -1 EPERM ' "$log.strace" ||
    fail "without CAP_SYS_RAWIO, no refused raise of it: $(cat "$log.strace")"
! grep -q 'ioperm(' "$log.strace" ||
    fail "without CAP_SYS_RAWIO, it asked for a grant: $(cat "$log.strace")"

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
# with no set-id bit, that others cannot run, whose group is lp or root's; for any other,
# postinst says why it has none.
overrides=(
    "root lp 750:"
    "root lp 754:"
    "root root 755:every user may run $program"
    "root lp 751:every user may run $program"
    "root lp 770:users other than root may change $program"
    "nobody lp 750:users other than root may change $program"
    "root lp 2750:$program has a set-id bit"
    "root users 750:$program belongs to the group users, neither lp nor root"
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
        [ "$capability" = "$program cap_sys_rawio=p" ] ||
            fail "with the override $override, $program has capabilities '$capability'"
    fi
    dpkg --remove "$package" >/dev/null
    [ "$(dpkg-statoverride --list "$program")" = "$override $program" ] ||
        fail "removal took the administrator's override $override"
    dpkg-statoverride --remove "$program"
done

# What the administrator changes after installing: a change of mode or an access control list
# alone keeps the capability, and postinst takes it where the change refuses it. It runs here as
# dpkg runs it for a package left half-configured, with no prerm before it: dpkg-reconfigure
# runs prerm first, which takes the capability itself.
# Usage: configure_refuses CHANGE WARNING
configure_refuses() {
    [ "$(getcap "$program")" = "$program cap_sys_rawio=p" ] ||
        fail "installed, $program has capabilities '$(getcap "$program")'"
    "/var/lib/dpkg/info/$package.postinst" configure "$version" \
        >/dev/null 2>"$work/configure.log"
    [ -z "$(getcap "$program")" ] || fail "configured $1, $program kept $(getcap "$program")"
    grep -qF "$2" "$work/configure.log" ||
        fail "no warning configured $1: $(cat "$work/configure.log")"
}
# An access control list that lets a user outside lp run the program keeps its mode 0050.
dpkg --install "$deb" >/dev/null
setfacl -m u:nobody:rx "$program"
[ "$(stat -c %a "$program")" = 50 ] || fail "the access control list made $program's mode" \
    "$(stat -c %a "$program")"
configure_refuses "with an access control list" \
    "an access control list may let other users run or change $program"
dpkg --remove "$package" >/dev/null
# An override set after installing is the administrator's too.
dpkg --install "$deb" >/dev/null
dpkg-statoverride --remove "$program"
dpkg-statoverride --add root lp 751 "$program"
chmod 751 "$program"
configure_refuses "with the override root lp 751" "every user may run $program"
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
[ "$(stat -c '%U:%G %a' "$program")" = "root:lp 50" ] ||
    fail "reinstalled, $program is $(stat -c '%U:%G %a' "$program")"
[ "$(getcap "$program")" = "$program cap_sys_rawio=p" ] ||
    fail "reinstalled, $program has capabilities '$(getcap "$program")'"
# An upgrade from 1.1.0, whose postinst added the override root lp 0750 and recorded it for
# prerm: the override moves to 0050, and removal takes it. One that the administrator has
# changed since, from 1.1.0's or this version's, is theirs: it stays, through removal too.
upgrades=(
    "root lp 750:root lp 750:root lp 50:"
    "root lp 750:root lp 710:root lp 710:root lp 710"
    "root lp 50:root lp 750:root lp 750:root lp 750"
)
for row in "${upgrades[@]}"; do
    IFS=: read -r recorded override upgraded removed <<<"$row"
    read -r owner group mode <<<"$override"
    dpkg-statoverride --remove "$program"
    dpkg-statoverride --update --add "$owner" "$group" "$mode" "$program"
    echo "$recorded $program" >/var/lib/lpt1io/statoverride
    setcap cap_sys_rawio=p "$program"
    dpkg --install "$deb" >/dev/null
    [ "$(dpkg-statoverride --list "$program")" = "$upgraded $program" ] ||
        fail "upgraded with the override $override, recorded as $recorded, the override is" \
            "'$(dpkg-statoverride --list "$program")'"
    [ "$(stat -c '%U %G %a' "$program")" = "$upgraded" ] ||
        fail "upgraded with the override $override, $program is $(stat -c '%U %G %a' "$program")"
    [ "$(getcap "$program")" = "$program cap_sys_rawio=p" ] ||
        fail "upgraded with the override $override, $program has '$(getcap "$program")'"
    dpkg --remove "$package" >/dev/null
    [ "$(dpkg-statoverride --list "$program" || true)" = "${removed:+$removed $program}" ] ||
        fail "removed after an upgrade with the override $override, recorded as $recorded," \
            "the override is '$(dpkg-statoverride --list "$program" || true)'"
    dpkg-statoverride --remove "$program" 2>/dev/null || true
    dpkg --install "$deb" >/dev/null
done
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
    "$version installed" ] || fail "the failed upgrade left $package" \
    "$(dpkg-query --show --showformat='${Version} ${db:Status-Status}' "$package")"
[ "$(getcap "$program")" = "$program cap_sys_rawio=p" ] ||
    fail "after a failed upgrade, $program has capabilities '$(getcap "$program")'"
ln "$program" "$hard_link"
dpkg --remove "$package" >/dev/null
unlinked_keeps_no_capability "removed"
[ -z "$(dpkg-statoverride --list "$program")" ] || fail "the owner and mode override is left"

# An upgrade whose installed prerm fails: dpkg then runs the new one with failed-upgrade before
# it replaces the file.
dpkg --install "$deb" >/dev/null
# shellcheck disable=SC2016  # $1 is the prerm's own
printf '#!/bin/sh\n[ "$1" != upgrade ]\n' >"/var/lib/dpkg/info/$package.prerm"
ln "$program" "$hard_link"
dpkg --install "$deb" >/dev/null 2>"$work/install.log" ||
    fail "the upgrade after a failing prerm failed: $(cat "$work/install.log")"
unlinked_keeps_no_capability "upgraded after the installed prerm failed"
[ "$(getcap "$program")" = "$program cap_sys_rawio=p" ] ||
    fail "upgraded after the installed prerm failed, $program has '$(getcap "$program")'"

# Without getcap, neither script can tell whether the binary has its capability, and both fail
# rather than go on: prerm, so that dpkg keeps the package and the binary, still the hard link's
# file; postinst, where a change of mode means the binary must lose it. With getcap back, it goes.
ln "$program" "$hard_link"
dpkg --remove --force-depends libcap2-bin >/dev/null 2>&1
! dpkg --remove "$package" >/dev/null 2>&1 || fail "removed without getcap"
[ "$(dpkg-query --show --showformat='${db:Status-Status}' "$package")" = installed ] ||
    fail "the removal without getcap left $package" \
        "$(dpkg-query --show --showformat='${db:Status-Status}' "$package")"
[ "$program" -ef "$hard_link" ] || fail "the removal without getcap replaced $program"
dpkg-statoverride --remove "$program"
dpkg-statoverride --add root lp 751 "$program"
chmod 751 "$program"
! "/var/lib/dpkg/info/$package.postinst" configure "$version" >/dev/null 2>&1 ||
    fail "configured without getcap, postinst went on for the override root lp 751"
dpkg --install "$work"/libcap2-bin_*.deb >/dev/null
dpkg --remove "$package" >/dev/null
unlinked_keeps_no_capability "removed with getcap back"
dpkg-statoverride --remove "$program"

# A diversion makes the file at the program's name another's: neither script changes its owner,
# mode or capability, or gives the package's file, now elsewhere, an override or the capability.
diverted=$program.distrib
others_file() {
    [ "$(stat -c '%U:%G %a' "$program")" = "root:root 755" ] ||
        fail "$1, the diverted $program is $(stat -c '%U:%G %a' "$program")"
    [ "$(getcap "$program")" = "$program cap_net_bind_service=ep" ] ||
        fail "$1, the diverted $program has capabilities '$(getcap "$program")'"
}
dpkg-divert --local --no-rename --divert "$diverted" --add "$program" >/dev/null
install -m 755 /bin/true "$program"
setcap cap_net_bind_service=ep "$program"
dpkg --install "$deb" >/dev/null 2>"$work/install.log"
others_file "installed"
grep -qF "$program is diverted to $diverted" "$work/install.log" ||
    fail "no warning for the diversion: $(cat "$work/install.log")"
[ -z "$(getcap "$diverted")" ] || fail "the package's diverted file has $(getcap "$diverted")"
[ -z "$(dpkg-statoverride --list "$program")" ] || fail "postinst set an override on $program"
[ -z "$(dpkg-statoverride --list "$diverted")" ] || fail "postinst set an override on $diverted"
dpkg --remove "$package" >/dev/null 2>&1
others_file "removed"
# Diverted after installing, the package's file keeps its capability until prerm takes it.
rm "$program"
dpkg-divert --no-rename --remove "$program" >/dev/null
dpkg --install "$deb" >/dev/null
ln "$program" "$hard_link"
dpkg-divert --local --rename --divert "$diverted" --add "$program" >/dev/null
install -m 755 /bin/true "$program"
setcap cap_net_bind_service=ep "$program"
dpkg --remove "$package" >/dev/null 2>&1
others_file "diverted after installing and removed"
unlinked_keeps_no_capability "diverted after installing and removed"
[ "$(dpkg-statoverride --list "$program")" = "root lp 50 $program" ] ||
    fail "diverted after installing and removed, the override of $program is" \
        "'$(dpkg-statoverride --list "$program")', not the one it had"
echo "PASS: installed, ran as a member of lp without capabilities, refused others and a root" \
    "without capabilities, removed; no capability, process or program started in any library's initialiser; no grant asked" \
    "for from a hard link beside a planted plugin; no plugin loaded from the folder it was" \
    "started from when an upgrade replaced it after its start-up; administrators' overrides" \
    "kept, the capability only where no one but root may change the binary and only root and" \
    "lp may run it, not with an access control list; none left on a file that dpkg unlinked," \
    "after a failing prerm too; no removal without getcap; reinstalled; 1.1.0's override" \
    "moved to 0050 on upgrade; a failed upgrade undone; a diversion's file left alone"
