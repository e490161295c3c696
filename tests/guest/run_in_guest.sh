#!/usr/bin/env bash
# Boots a throw-away PC under QEMU whose init runs one guest program, and takes the verdict from
# the guest's serial output and QEMU's exit status; in "checks" mode also from QEMU's trace of
# the LPT1 ports. Installs QEMU and cpio where missing, and caches the guest's kernel.
# Usage: run_in_guest.sh checks|bench GUEST_INIT GUEST_PROGRAM [PLUGIN...]
# A PLUGIN is a library the program loads at run time, which ldd cannot list. In "bench" mode,
# the figures also go to the file FIGURES_FILE names, if it names one.
set -euo pipefail

mode=$1 guest_init=$2 guest_program=$3
plugins=("${@:4}")
case $mode in
checks | bench) ;;
*) echo "usage: $0 checks|bench GUEST_INIT GUEST_PROGRAM [PLUGIN...]" >&2 && exit 2 ;;
esac
readonly kernel_metapackage=linux-image-cloud-amd64
readonly cache=${XDG_CACHE_HOME:-$HOME/.cache}/lpt1io-guest
readonly poweroff_bound_seconds=90
# What isa-debug-exit makes of the init's codes 0x10 (program succeeded) and 0x11.
readonly status_succeeded=33 status_failed=35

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

as_root() {
    skip_without_root "$@"
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Sets `package` and `version` to the kernel package behind the metapackage, e.g.
# linux-image-6.1.0-58-cloud-amd64 6.1.194-1, from the metapackage's exact dependency (one apt
# call: without apt's binary cache, each call rebuilds it); fails when apt does not know it.
resolve_kernel_package() {
    local dependency
    dependency=$(apt-cache show --no-all-versions "$kernel_metapackage" 2>/dev/null |
        sed -n 's/^Depends: .*\(linux-image-[^ ,]*\) (= \([^)]*\)).*/\1 \2/p')
    [ -n "$dependency" ] || return 1
    read -r package version <<<"$dependency"
}

download_kernel() {
    echo "Downloading $package $version"
    (cd "$work" && apt-get download -qq -o APT::Sandbox::User=root "$package")
}

# Sets `kernel` to the cached kernel, downloading it first when this version is not cached.
# apt's package lists are refreshed only when they do not lead to a kernel that can be fetched.
find_cached_kernel() {
    resolve_kernel_package || { as_root apt-get update -qq && resolve_kernel_package; } ||
        fail "apt cannot resolve $kernel_metapackage"
    mkdir -p "$cache"
    exec 9>"$cache/lock"
    flock 9
    if [ ! -s "$cache/vmlinuz_${package}_${version}" ]; then
        # Stale lists name a kernel that the archive no longer holds.
        download_kernel || { as_root apt-get update -qq && resolve_kernel_package && download_kernel; } ||
            fail "cannot download the kernel"
        dpkg-deb --fsys-tarfile "$work/${package}_"*.deb |
            tar -x -O --wildcards './boot/vmlinuz-*' >"$work/vmlinuz"
        [ -s "$work/vmlinuz" ] || fail "no kernel in $package"
        rm -f "$cache"/vmlinuz_* "$work/${package}_"*.deb  # an older kernel is never used again
        mv "$work/vmlinuz" "$cache/vmlinuz_${package}_${version}"
    fi
    exec 9>&-
    kernel=$cache/vmlinuz_${package}_${version}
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
    mkdir -p "$root"/{proc,dev,tmp,guest,etc}
    cp "$guest_init" "$root/init"
    cp "$guest_program" "$root/guest/program"
    # Plugins keep their own path: Qt looks for them where it was built to.
    mapfile -t libraries < <(shared_libraries_of "$guest_init" "$guest_program" "${plugins[@]}")
    copy_into_root "${libraries[@]}" "${plugins[@]}"
    [ -d /etc/fonts ] || fail "fontconfig's /etc/fonts is missing"
    cp -a /etc/fonts "$root/etc/"
    (cd "$root" && find . | cpio -o -H newc --quiet) >"$work/initramfs"
}

boot() {
    local kernel=$1
    local trace_options=()
    [ "$mode" = checks ] && trace_options=(-trace 'parallel_ioport_*' -D "$work/trace")
    local started=$SECONDS
    status=0
    timeout --kill-after=5 "$poweroff_bound_seconds" qemu-system-x86_64 \
        -nodefaults -no-user-config -display none -no-reboot \
        -machine pc -accel tcg -cpu max -m 512M -smp 1 \
        -serial "file:$work/serial" \
        -chardev "file,id=lpt0,path=$work/printer" \
        -device isa-parallel,chardev=lpt0,iobase=0x378,irq=7 \
        -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
        "${trace_options[@]}" \
        -kernel "$kernel" -initrd "$work/initramfs" \
        -append "console=ttyS0 quiet panic=-1 lpt1io.guest" || status=$?
    boot_seconds=$((SECONDS - started))
    tr -d '\r' <"$work/serial" >"$work/console"
    echo "--- guest console ---"
    cat "$work/console"
    echo "---------------------"
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        fail "the guest did not power off within $poweroff_bound_seconds s"
    fi
}

check_verdict() {
    local closing
    closing=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$work/console" | tail -1) ||
        fail "the guest printed no closing line (QEMU status $status)"
    [ "$(tail -1 "$work/console")" = "$closing" ] || fail "the closing line is not the guest's last"
    [[ $closing == *" 0 failed" ]] || fail "guest: $closing"
    [ "$status" -eq "$status_succeeded" ] ||
        fail "QEMU exited $status, expected $status_succeeded (the init's 'succeeded'; $status_failed is 'failed')"
    guest_verdict=$closing
}

# Between the guest's first and last trace mark, each marked action made exactly the accesses
# its mark announces, all byte-wide at the data register 0x378: none at the status or control
# register, nor anywhere else. Offsets in the trace are from 0x378; marks are writes to 0x37F.
check_trace() {
    local announced
    announced=$(sed -n 's/^trace marks: \([0-9]*\) actions$/\1/p' "$work/console")
    [ -n "$announced" ] || fail "the guest did not say how many actions it marked"
    awk -v announced="$announced" '
        BEGIN {
            split("378 379 37a 37b 37c 37d 37e 37f", name)
            for (offset = 0; offset < 8; offset++) port[sprintf("0x%02x", offset)] = "0x" name[offset + 1]
        }
        function close_action() {
            if (mark == "") return
            actions++
            if (mark == "0x57") ok = writes == 1 && reads == 0
            else if (mark == "0x52") ok = writes == 0 && reads == 1
            else if (mark == "0x4e") ok = writes == 0 && reads == 0
            else ok = 0
            if (!ok || elsewhere != 0) {
                printf "action %d (mark %s): %d writes and %d reads at 0x378, %d accesses at%s\n",
                       actions, mark, writes, reads, elsewhere, where > "/dev/stderr"
                wrong++
            }
        }
        $1 !~ /^parallel_ioport_(read|write)$/ { next }
        $2 == "write" && $5 == "0x07" {
            close_action()
            if ($7 == "0x2e") { ended = 1; exit }
            mark = $7; writes = reads = elsewhere = 0; where = ""
            next
        }
        mark == "" { next }  # the firmware probing the port at boot
        $5 == "0x00" { if ($2 == "write") writes++; else reads++; next }
        { elsewhere++; where = where " " port[$5] }
        END {
            if (!ended) { print "the trace has no end mark" > "/dev/stderr"; exit 1 }
            if (actions != announced) {
                printf "%d actions in the trace, the guest marked %d\n", actions, announced > "/dev/stderr"
                exit 1
            }
            exit wrong > 0
        }' "$work/trace" || fail "the port trace does not match the guest's actions"
    [ ! -s "$work/printer" ] || fail "the printer received $(stat -c %s "$work/printer") bytes: a strobe was sent"
    trace_verdict="$announced marked actions each made the expected access, printer output empty"
}

"$(dirname "$0")/../../scripts/dependencies.sh" qemu-system-x86 cpio ||
    { skip_without_root "installing QEMU"; fail "cannot install QEMU"; }
find_cached_kernel
build_initramfs
boot "$kernel"
check_verdict
[ "$mode" = checks ] && check_trace
# The benchmark's figures, where CI prints them from.
if [ "$mode" = bench ] && [ -n "${FIGURES_FILE:-}" ]; then
    grep -E '^(fastest emulated|WritePortByte /)' "$work/console" >"$FIGURES_FILE" ||
        fail "the guest printed no figures"
fi
echo "guest ($mode): $guest_verdict${trace_verdict:+; $trace_verdict}; boot and run took $boot_seconds s"
