#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the program runs, and finds, before its .preinit_array entry drops the file capability:
# the dynamic loader, and the IFUNC resolvers that relocating its libraries calls. Only the C
# library's and libm's may run. The loader calls a resolver then for an IRELATIVE relocation, for
# a GLOB_DAT or R_X86_64_64 one against an IFUNC, and for a PLT slot (JUMP_SLOT) against one in an
# object linked BIND_NOW, or in any object where the C library lets LD_BIND_NOW bind every slot
# at start-up even in secure-execution mode, as glibc did before 2.39. A symbol binds to the
# first definition in the loader's search order: the program, then its libraries in ldd's
# breadth-first order. And the loader finds libraries only where the system keeps them: no
# RUNPATH or RPATH, whose empty entries would be the current directory.
# Usage: before_the_drop_test.sh PROGRAM
set -euo pipefail

program=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

search_path=$(readelf -d "$program" | grep -E '\((RUNPATH|RPATH)\)' || true)
[ -z "$search_path" ] || fail "$program has a library search path: $search_path"

# ldd's line for a library found is "NAME => PATH (ADDRESS)", and PATH may hold blanks.
mapfile -t libraries < <(ldd "$program" | sed -n 's/^\t[^ ]* => \(\/.*\) (0x[0-9a-f]*)$/\1/p')
[ ${#libraries[@]} -gt 0 ] || fail "ldd lists no library of $program"
objects=("$program" "${libraries[@]}")

# Since glibc 2.39 the loader reads only LD_AUDIT and LD_PRELOAD in secure-execution mode. Debian
# 12 has 2.36, Debian 13 2.41; before_the_drop_probe_test.sh shows the difference on each.
glibc=$(getconf GNU_LIBC_VERSION | awk '{ print $2 }')
if printf '%s\n' 2.39 "$glibc" | sort -V -C; then
    bind_now_env=0
    bind_now_decision="glibc $glibc ignores LD_BIND_NOW in secure-execution mode"
else
    bind_now_env=1
    bind_now_decision="glibc $glibc honours LD_BIND_NOW in secure-execution mode"
fi

# One line per object, its path last, since it may hold blanks; then one per definition in search
# order, then one per relocation.
describe() {
    local index path exempt bind_now
    for index in "${!objects[@]}"; do
        path=${objects[$index]}
        exempt=0
        case $(basename "$path") in libc.so.6 | libm.so.6) exempt=1 ;; esac
        bind_now=0
        readelf -d "$path" | grep -qE '\(BIND_NOW\)|\(FLAGS\).* BIND_NOW|\(FLAGS_1\).* NOW' &&
            bind_now=1
        echo "object $index $exempt $bind_now $path"
    done
    for index in "${!objects[@]}"; do
        readelf -W --dyn-syms "${objects[$index]}" | awk -v object="$index" '
            $7 != "UND" && $5 ~ /^(GLOBAL|WEAK|UNIQUE)$/ && NF >= 8 {
                print "definition", object, $4, $8 }'
    done
    for index in "${!objects[@]}"; do
        readelf -W --relocs "${objects[$index]}" | awk -v object="$index" '
            $3 == "R_X86_64_IRELATIVE" { print "relocation", object, $3, "-" }
            $3 ~ /^R_X86_64_(GLOB_DAT|64|JUMP_SLOT)$/ && NF >= 5 {
                print "relocation", object, $3, $5 }'
    done
}

# A name is NAME, NAME@VERSION, or NAME@@VERSION for a version that is the default. A reference
# to a version binds to that version, or to a definition without one; one without a version, to
# any definition but a non-default version's.
report=$(describe | awk -v bind_now_env="$bind_now_env" '
    function split_name(full) {
        name = full
        version = ""
        hidden = 0
        at = index(full, "@")
        if (at == 0) return
        name = substr(full, 1, at - 1)
        version = substr(full, at + 1)
        if (substr(version, 1, 1) == "@") version = substr(version, 2)
        else hidden = 1
    }
    # Leaves in bound and bound_ifunc the first object that defines the symbol, if any, and
    # whether that definition is an IFUNC.
    function bind(full) {
        split_name(full)
        bound = -1
        if (version == "") {
            if (name in any_object) {
                bound = any_object[name]
                bound_ifunc = any_ifunc[name]
            }
            return
        }
        if ((name, version) in versioned_object) {
            bound = versioned_object[name, version]
            bound_ifunc = versioned_ifunc[name, version]
        }
        if ((name, "") in versioned_object && (bound < 0 || versioned_object[name, ""] < bound)) {
            bound = versioned_object[name, ""]
            bound_ifunc = versioned_ifunc[name, ""]
        }
    }
    $1 == "object" {
        exempt[$2] = $3
        bind_now[$2] = $4
        object = $2
        sub(/^object [0-9]+ [01] [01] /, "")
        path[object] = $0
        next
    }
    $1 == "definition" {
        split_name($4)
        if (!((name, version) in versioned_object)) {
            versioned_object[name, version] = $2
            versioned_ifunc[name, version] = ($3 == "IFUNC")
        }
        if (!hidden && !(name in any_object)) {
            any_object[name] = $2
            any_ifunc[name] = ($3 == "IFUNC")
        }
        next
    }
    $1 == "relocation" {
        if ($3 == "R_X86_64_IRELATIVE") {
            if (!exempt[$2]) {
                print "run: " path[$2] ": an IRELATIVE relocation"
            }
            next
        }
        bind($4)
        if (bound < 0 || exempt[bound] || !bound_ifunc) next
        how = ""
        if ($3 == "R_X86_64_JUMP_SLOT") {
            if (bind_now[$2]) how = ", linked BIND_NOW"
            else if (bind_now_env) how = ", bound at start-up under LD_BIND_NOW"
            else {
                lazy++
                next
            }
        }
        print "run: " path[$2] ": " $3 " against " $4 ", an IFUNC of " path[bound] how
    }
    END { print "lazy: " lazy + 0 }')

runs=$(grep '^run: ' <<<"$report" || true)
[ -z "$runs" ] || fail "IFUNC resolvers outside libc and libm run before the drop:
${runs//run: /}
($bind_now_decision)"
lazy=$(sed -n 's/^lazy: //p' <<<"$report")
if [ "$bind_now_env" -eq 1 ]; then
    slots="so every PLT slot counts as bound at start-up"
else
    slots="so PLT slots reaching other IFUNCs stay lazy, resolved when called: $lazy"
fi
echo "before the drop: no library search path; of ${#libraries[@]} libraries only libc and libm" \
    "have IFUNC resolvers that run; $bind_now_decision, $slots"
