#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Boots a throw-away PC under QEMU whose init loads the parallel-port drivers and runs one guest
# program, and takes the verdict from the guest's serial output, which must end in the program's
# closing line and the kernel's power-off; in "checks" and "lockdown" modes also from QEMU's
# trace of the UART and the LPT1 ports (check_trace.awk). Installs QEMU, cpio and xz where
# missing, and caches the guest's kernel and port drivers.
# Usage: run_in_guest.sh checks|lockdown|bench|attack RELEASE GUEST_INIT GUEST_PROGRAM
#        [--with PROGRAM]... [PLUGIN...]
# RELEASE is the Debian archive whose kernel the guest boots, on a host of any release: bookworm,
# trixie, trixie-backports or sid. "checks" boots the usual PC, where root may have LPT1's port
# instructions; "lockdown" boots it under Secure Boot's lockdown, with a second parallel port at
# 0x278 ahead of LPT1; "bench" boots both, without the trace; "attack" boots the usual PC with two
# processors, so that an attacker runs beside the program it attacks, without the trace. A
# PROGRAM goes to the guest's /guest folder for the guest program to start; a PLUGIN is a library
# a program loads at run time, which ldd cannot list. In "bench" mode, the figures of both boots
# also go to the file FIGURES_FILE names, if it names one.
set -euo pipefail

usage="usage: $0 checks|lockdown|bench|attack RELEASE GUEST_INIT GUEST_PROGRAM [--with PROGRAM]... [PLUGIN...]"
[ $# -ge 4 ] || { echo "$usage" >&2 && exit 2; }
mode=$1 release=$2 guest_init=$3 guest_program=$4
shift 4
other_programs=() plugins=()
while [ $# -gt 0 ]; do
    if [ "$1" = --with ]; then
        [ $# -ge 2 ] || { echo "$usage" >&2 && exit 2; }
        other_programs+=("$2")
        shift 2
    else
        plugins+=("$1")
        shift
    fi
done
case $mode in
checks | lockdown | bench | attack) ;;
*) echo "$usage" >&2 && exit 2 ;;
esac
[[ $release =~ ^[a-z]+(-backports)?$ ]] || { echo "$usage" >&2 && exit 2; }
# The full kernel: the cloud kernel has no parallel-port drivers.
readonly kernel_metapackage=linux-image-amd64
# The modules the guest's init loads, where the kernel package keeps them.
readonly port_driver_paths=(drivers/parport/parport drivers/parport/parport_pc drivers/char/ppdev)
readonly mirror=http://deb.debian.org
# Each release's kernels have a folder of their own.
readonly cache=${XDG_CACHE_HOME:-$HOME/.cache}/lpt1io-guest
# Half an hour: a boot takes one to three minutes, a few times that on a busy host; only a hang
# takes this long. How long a boot took is a figure, printed with the verdict.
readonly poweroff_bound_seconds=1800

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Without root, what needs it is skipped, as ctest counts exit status 77, never passed.
skip_without_root() {
    [ "$(id -u)" -eq 0 ] && return 0
    echo "SKIPPED: this needs root: $*"
    exit 77
}

# apt with a configuration of its own in $work/apt, which knows the release's archive alone, with
# a stable release's security updates, whatever the host's sources and installed packages: any
# release's kernel on a host of any release. A backports archive comes alone, so that its kernel
# is the one apt takes.
private_apt() {
    local command=$1 apt=$work/apt
    shift
    "$command" -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
        -o Dir::Etc::Preferences="$apt/preferences" -o Dir::Etc::PreferencesParts="$apt/preferences.d" \
        -o Dir::State="$apt/state" -o Dir::State::status="$apt/state/status" \
        -o Dir::Cache="$apt/cache" -o APT::Architecture=amd64 "$@"
}

update_private_apt() {
    local apt=$work/apt keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$apt"/{sources.list.d,preferences.d,state/lists/partial,cache/archives/partial}
    : >"$apt/state/status"
    echo "deb [signed-by=$keyring] $mirror/debian $release main" >"$apt/sources.list"
    case $release in
    sid | *-backports) ;;
    *) echo "deb [signed-by=$keyring] $mirror/debian-security $release-security main" >>"$apt/sources.list" ;;
    esac
    private_apt apt-get update -qq -o APT::Sandbox::User=root >/dev/null
}

# The packages that $package depends on at exactly its own version, whose names match the
# basic regular expression $1, one a line.
exact_dependencies() {
    private_apt apt-cache show --no-all-versions "$package" 2>/dev/null |
        sed -n 's/^Depends: //p' | tr ',' '\n' |
        awk -v name="^$1" -v version="(= $version)" '$1 ~ name && $2 " " $3 == version { print $1 }'
}

# Sets `package` and `version` to the kernel package behind the metapackage, e.g.
# linux-image-6.1.0-58-amd64 6.1.194-1, from the metapackage's exact dependency, and
# `kernel_packages` to the packages that hold the kernel and its modules: that one, or, where
# Debian splits it, as from 7.2 on, the linux-binary and linux-modules packages it depends on.
resolve_kernel_package() {
    local dependency
    dependency=$(private_apt apt-cache show --no-all-versions "$kernel_metapackage" 2>/dev/null |
        sed -n 's/^Depends: .*\(linux-image-[^ ,]*\) (= \([^)]*\)).*/\1 \2/p')
    [ -n "$dependency" ] || return 1
    read -r package version <<<"$dependency"
    mapfile -t kernel_packages < <(exact_dependencies 'linux-(binary|modules)-')
    case ${#kernel_packages[@]} in
    0) kernel_packages=("$package") ;;
    2) ;;
    *) return 1 ;;
    esac
}

download_kernel() {
    echo "Downloading ${kernel_packages[*]} $version ($release)"
    (cd "$work" && private_apt apt-get download -qq -o APT::Sandbox::User=root "${kernel_packages[@]}")
}

# Copies the kernel and the port drivers out of the downloaded packages into folder $1: bookworm's
# package keeps the modules in /lib/modules, trixie's in /usr/lib/modules, and the kernel in
# /boot; a split kernel's linux-binary package keeps the kernel in its modules' folder, whose
# modules are the linux-modules package's. The guest has no decompressor and this kernel cannot
# unpack a module itself, so a module the package keeps compressed is unpacked here.
unpack_kernel() {
    local into=$1 unpacked=$work/unpacked wanted='^\./boot/vmlinuz-|/lib/modules/[^/]*/vmlinuz$'
    local driver module deb members vmlinuz
    for driver in "${port_driver_paths[@]}"; do wanted+="|/lib/modules/[^/]*/kernel/$driver\\.ko"; done
    mkdir -p "$unpacked" "$into"
    for deb in "$work"/*.deb; do
        # The wanted members by name: tar fails on a pattern that a package has no member for.
        mapfile -t members < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -E "$wanted" || true)
        [ ${#members[@]} -eq 0 ] ||
            dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$unpacked" "${members[@]}" ||
            fail "cannot unpack ${deb##*/}"
    done
    vmlinuz=$(find "$unpacked" -path '*/boot/vmlinuz-*' -o -path '*/lib/modules/*/vmlinuz')
    { [ -n "$vmlinuz" ] && [ "$(wc -l <<<"$vmlinuz")" -eq 1 ]; } ||
        fail "no single kernel in ${kernel_packages[*]}: ${vmlinuz:-none}"
    mv "$vmlinuz" "$into/vmlinuz"
    for driver in "${port_driver_paths[@]}"; do
        module=$(find "$unpacked" -path "*/lib/modules/*/kernel/$driver.ko*")
        case $module in
        *.ko) cp "$module" "$into/" ;;
        *.ko.xz) xz -dc "$module" >"$into/${driver##*/}.ko" ;;
        *.ko.zst) zstd -qdc "$module" >"$into/${driver##*/}.ko" ;;
        *.ko.gz) gzip -dc "$module" >"$into/${driver##*/}.ko" ;;
        *) fail "no single $driver module in ${kernel_packages[*]}: ${module:-none}" ;;
        esac
        [ "$(head -c 4 "$into/${driver##*/}.ko" | tr -d '\0')" = $'\x7fELF' ] ||
            fail "${driver##*/}.ko from ${kernel_packages[*]} is not a kernel module"
    done
}

# Sets `kernel` to the cached kernel's folder, with vmlinuz and the port drivers, named by the
# package and version that the release's archive names now, downloading the package first when
# that one is not cached.
find_cached_kernel() {
    update_private_apt || fail "apt cannot read $release's package lists from $mirror"
    resolve_kernel_package || fail "apt cannot resolve $release's $kernel_metapackage"
    mkdir -p "$cache/$release"
    exec 9>"$cache/lock"
    flock 9
    kernel=$cache/$release/${package}_${version}
    if [ ! -d "$kernel" ]; then
        download_kernel || fail "cannot download $package $version"
        unpack_kernel "$work/kernel"
        # The release's older kernel is never used again. The folder is renamed into place
        # whole, so that one left half-copied is never taken for a cached kernel.
        rm -rf "${cache:?}/$release"/* "$work/unpacked" "$work"/*.deb
        mv "$work/kernel" "$cache/$release/incoming"
        mv "$cache/$release/incoming" "$kernel"
    fi
    exec 9>&-
}

# Copies each file to the same absolute path under the guest's root.
copy_into_root() {
    cp --parents --dereference "$@" "$work/root/"
}

shared_libraries_of() {
    ldd "$@" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\/.*ld-linux/ { print $1 }' | sort -u
}

# An uncompressed initramfs: it unpacks faster under emulation than a compressed one.
build_initramfs() {
    local root=$work/root
    mkdir -p "$root"/{proc,dev,tmp,guest/modules,etc}
    cp "$guest_init" "$root/init"
    cp "$guest_program" "$root/guest/program"
    [ ${#other_programs[@]} -eq 0 ] || cp "${other_programs[@]}" "$root/guest/"
    cp "$kernel"/*.ko "$root/guest/modules/"
    # Plugins keep their own path: Qt looks for them where it was built to.
    mapfile -t libraries < <(shared_libraries_of "$guest_init" "$guest_program" \
        "${other_programs[@]}" "${plugins[@]}")
    copy_into_root "${libraries[@]}" "${plugins[@]}"
    [ -d /etc/fonts ] || fail "fontconfig's /etc/fonts is missing"
    cp -a /etc/fonts "$root/etc/"
    # Every file is root's and only root may change it, as on an installed system, whoever
    # builds it and whatever their umask.
    chmod -R go-w "$root"
    (cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$work/initramfs"
}

# Boots the guest once, its files in folder $1 under $work: QEMU's exit status in `status`, and
# its serial output, rid of the tty's "\r", in console. The words after $1 and before "--" go on
# the kernel's command line after the usual ones (lockdown=integrity, say), and what follows
# "--" goes to QEMU as it is (another port's -chardev and -device, say).
boot() {
    # no_timer_check: at boot the kernel counts the timer's ticks during a short delay timed by
    # the processor's clock, and on a busy host QEMU may deliver too few of them in that time: the
    # kernel then panics with "IO-APIC + timer doesn't work!", though nothing is wrong.
    local run=$work/$1 command_line=(console=ttyS0 quiet panic=-1 no_timer_check lpt1io.guest)
    local qemu_arguments=() trace_options=() processors=1
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        command_line+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    qemu_arguments=("$@")
    mkdir -p "$run"
    # The UART's writes rebuild the console, whose trace marks split the LPT1 accesses into
    # actions. Its reads, the kernel polling the line status for each character, are left out.
    case $mode in
    checks | lockdown) trace_options=(-trace serial_write -trace 'parallel_ioport_*' -D "$run/trace") ;;
    attack) processors=2 ;;
    esac
    local started=$SECONDS
    status=0
    timeout --kill-after=5 "$poweroff_bound_seconds" qemu-system-x86_64 \
        -nodefaults -no-user-config -display none -no-reboot \
        -machine pc -accel tcg -cpu max -m 512M -smp "$processors" \
        -serial "file:$run/serial" \
        -chardev "file,id=lpt0,path=$run/printer" \
        -device isa-parallel,chardev=lpt0,iobase=0x378,irq=7 \
        "${qemu_arguments[@]}" \
        "${trace_options[@]}" \
        -kernel "$kernel/vmlinuz" -initrd "$work/initramfs" \
        -append "${command_line[*]}" || status=$?
    boot_seconds=$((SECONDS - started))
    tr -d '\r' <"$run/serial" >"$run/console"
    echo "--- guest console ---"
    cat "$run/console"
    echo "---------------------"
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        fail "the guest did not power off within $poweroff_bound_seconds s"
    fi
}

# The guest powers off once the program has ended, and QEMU, told not to reboot, then exits 0;
# so does a guest that reboots or panics, but only a power-off ends the console with the kernel's
# "reboot: Power down", right after the program's closing line.
check_verdict() {
    local run=$work/$1 closing
    closing=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$run/console" | tail -1) ||
        fail "the guest printed no closing line (QEMU status $status)"
    [[ $closing == *" 0 failed" ]] || fail "guest: $closing"
    [ "$status" -eq 0 ] || fail "QEMU exited $status, not 0 as after the guest's power-off"
    tail -1 "$run/console" | grep -qE '^(\[ *[0-9]+\.[0-9]+\] )?reboot: Power down$' ||
        fail "the console does not end in the kernel's power-off"
    [ "$(tail -2 "$run/console" | head -1)" = "$closing" ] ||
        fail "the closing line is not the guest's last"
    guest_verdict=$closing
}

# Each action the guest marked made exactly the LPT1 accesses its mark announces
# (check_trace.awk), read from the trace of the UART and the port; the console rebuilt from the
# trace must be the one QEMU wrote, or the marks' places in it would mean nothing.
check_trace() {
    local run=$work/$1 announced printer
    # Each guest program says how many actions it marked.
    announced=$(awk '/^trace marks: [0-9]+ actions$/ { sum += $3; said = 1 } END { if (said) print sum }' \
        "$run/console")
    [ -n "$announced" ] || fail "the guest did not say how many actions it marked"
    awk -v announced="$announced" -v console="$run/console_from_trace" \
        -f "$(dirname "$0")/check_trace.awk" "$run/trace" ||
        fail "the port trace does not match the guest's actions"
    cmp -s "$run/console" "$run/console_from_trace" || {
        diff "$run/console" "$run/console_from_trace" | head -20 >&2
        fail "the console rebuilt from the UART's trace is not the one QEMU wrote"
    }
    for printer in "$run"/printer*; do
        [ ! -s "$printer" ] || fail "${printer##*/} received $(stat -c %s "$printer") bytes: a strobe was sent"
    done
    trace_verdict="$announced marked actions each made the expected access, printer output empty"
}

"$(dirname "$0")/../../scripts/dependencies.sh" qemu-system-x86 cpio xz-utils ||
    { skip_without_root "installing QEMU"; fail "cannot install QEMU"; }
# Boots the PC under lockdown, with the second port, which the firmware lists first (QEMU lists
# ISA devices last made first), and checks what the trace shows unless benchmarking. Linux takes
# no port of QEMU's at 0x3BC, so the second port sits at LPT2's 0x278.
boot_under_lockdown() {
    boot lockdown lockdown=integrity -- \
        -chardev "file,id=lpt632,path=$work/lockdown/printer632" \
        -device isa-parallel,chardev=lpt632,iobase=0x278,irq=5
    check_verdict lockdown
    [ "$mode" = bench ] || check_trace lockdown
    echo "guest ($mode, lockdown): $guest_verdict${trace_verdict:+; $trace_verdict}; boot and run took $boot_seconds s"
}

boot_usual() {
    boot usual
    check_verdict usual
    [ "$mode" != checks ] || check_trace usual
    echo "guest ($mode): $guest_verdict${trace_verdict:+; $trace_verdict}; boot and run took $boot_seconds s"
}

find_cached_kernel
build_initramfs
case $mode in
checks | attack) boot_usual ;;
lockdown) boot_under_lockdown ;;
bench)
    boot_usual
    boot_under_lockdown
    # The benchmark's figures, where CI prints them from: the kernel, then the direct route's
    # and the device's.
    if [ -n "${FIGURES_FILE:-}" ]; then
        figures=$(grep -hE '^(fastest emulated|WritePortByte /)' "$work/usual/console" \
            "$work/lockdown/console") || fail "the guest printed no figures"
        printf 'kernel %s %s (%s)\n%s\n' "$package" "$version" "$release" "$figures" >"$FIGURES_FILE"
    fi
    ;;
esac
