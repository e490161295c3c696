#!/usr/bin/env bash
# What the program runs, and finds, before its .preinit_array entry drops the file capability:
# the dynamic loader, and the IFUNC resolvers of the libraries it relocates. Only the C library's
# and libm's may have them. And the loader finds libraries only where the system keeps them: no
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

mapfile -t libraries < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
[ ${#libraries[@]} -gt 0 ] || fail "ldd lists no library of $program"
for object in "$program" "${libraries[@]}"; do
    case $(basename "$object") in libc.so.6 | libm.so.6) continue ;; esac
    resolvers=$(readelf -W --dyn-syms "$object" | awk '$4 == "IFUNC" && $7 != "UND"' | wc -l)
    relocations=$(readelf -W --relocs "$object" | grep -c IRELATIV || true)
    if [ "$resolvers" -ne 0 ] || [ "$relocations" -ne 0 ]; then
        fail "$object has $resolvers IFUNC symbols and $relocations IRELATIVE relocations"
    fi
done
echo "before the drop: no library search path; of ${#libraries[@]} libraries only libc and libm have IFUNC resolvers"
