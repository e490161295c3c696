#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# before_the_drop_test.sh fails, and says why, a program of which an IFUNC resolver outside libc
# and libm runs before the start-up step: one linked BIND_NOW that calls libatomic's
# __atomic_fetch_add_16, and one whose library, linked BIND_NOW, calls its own IFUNC through its
# PLT. The same library linked lazily fails only where the C library honours LD_BIND_NOW in
# secure-execution mode, and otherwise passes with its one PLT slot left lazy. A program that
# defines the IFUNC's name itself passes: the library's slot binds to the program's definition.
# Usage: before_the_drop_fixtures_test.sh ATOMIC_PROGRAM IFUNC_NOW_PROGRAM IFUNC_LAZY_PROGRAM
#        IFUNC_INTERPOSED_PROGRAM (with the IFUNC programs' libraries in LD_LIBRARY_PATH)
set -euo pipefail

check=$(dirname "$0")/before_the_drop_test.sh

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the check on PROGRAM, leaving what it said in output and whether it passed in outcome.
run_check() {
    outcome=passes
    output=$("$check" "$1" 2>&1) || outcome=fails
}

# The check of PROGRAM, run last, must have failed or passed as OUTCOME says, with a line
# matching PATTERN.
verify() {
    [ "$outcome" = "$2" ] || fail "the check of $1 $outcome: $output"
    grep -qE -- "$3" <<<"$output" || fail "the check of $1 said: $output"
}

# What the check says of a PLT slot that reaches OBJECT's IFUNC NAME and is bound at start-up
# for REASON. OBJECT's folder is any, blanks included.
slot() { echo "R_X86_64_JUMP_SLOT against $1, an IFUNC of /(.*/)?$2, $3\$"; }

run_check "$1"
verify "$1" fails "atomic_program: $(slot '__atomic_fetch_add_16@LIBATOMIC_1\.0' \
    'libatomic\.so\.1' 'linked BIND_NOW')"
run_check "$2"
verify "$2" fails "liblpt_ifunc_now\.so: $(slot IfuncChoice 'liblpt_ifunc_now\.so' \
    'linked BIND_NOW')"
run_check "$3"
case $output in
    *"honours LD_BIND_NOW"*)
        verify "$3" fails "liblpt_ifunc_lazy\.so: $(slot IfuncChoice 'liblpt_ifunc_lazy\.so' \
            'bound at start-up under LD_BIND_NOW')"
        ;;
    *"ignores LD_BIND_NOW"*)
        verify "$3" passes 'reaching other IFUNCs stay lazy, resolved when called: 1$'
        ;;
    *) fail "the check of $3 made no LD_BIND_NOW decision: $output" ;;
esac
lazy=$outcome
run_check "$4"
verify "$4" passes '^before the drop: no library search path; of [0-9]+ libraries only libc and libm'
echo "before the drop fixtures: the atomic and BIND_NOW programs fail, the interposed one" \
    "passes; the lazy one $lazy"
