#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up cost of the program against the same window built plainly (and an empty window, for
# reference), on a private X server. Each start is measured by startup_probe: the time from launch
# to the first frame that fills the window on the screen, and the peak memory (VmHWM) by then.
# The three start in turn, RUNS times; the ratios are taken within each round.
# Fails when the median memory ratio to the plain window is above its goal. The time goal is
# reported only: timings on a shared machine are too noisy to fail on.
# Usage: startup_bench.sh PROGRAM PLAIN_WINDOW EMPTY_WINDOW PROBE [RUNS]
set -euo pipefail

if [ $# -lt 4 ] || ! [[ ${5:-30} =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 PROGRAM PLAIN_WINDOW EMPTY_WINDOW PROBE [RUNS]" >&2
    exit 2
fi
windows=("$1" "$2" "$3")
probe=$4
runs=${5:-30}
time_goal=1.05
memory_goal=1.02

# A private X server without a window manager, which does not reset between two starts (that
# would double the time the bench takes).
if [ -z "${LPT1IO_BENCH_DISPLAY:-}" ]; then
    LPT1IO_BENCH_DISPLAY=1 exec "$(dirname "$0")/../../tests/support/with_display.sh" bare-x "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
# No session bus, and none autolaunched for any of the three: the program never starts one, and
# a plain Qt window would spend its start on dbus-launch wherever dbus-x11 is installed.
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Appends "<microseconds> <peak kB>" for one start of window $1 to $work/$1.
measure() {
    if ! "$probe" "${windows[$1]}" >>"$work/$1" 2>"$work/probe.log"; then
        echo "startup_bench: cannot measure ${windows[$1]}:" >&2
        cat "$work/probe.log" >&2
        exit 1
    fi
}

# One unrecorded start of each first, so that all three find the files they load cached.
for window in 0 1 2; do measure "$window"; done
rm -f "$work/0" "$work/1" "$work/2"
# Each round starts with the next window, so none always runs just after another.
for round in $(seq 0 $((runs - 1))); do
    for step in 0 1 2; do measure $(((round + step) % 3)); done
done

# Columns: program, plain and empty window, then the program's time and memory ratios to each.
paste -d' ' "$work/0" "$work/1" "$work/2" |
    awk '{ print $1, $2, $3, $4, $5, $6, $1 / $3, $2 / $4, $1 / $5, $2 / $6 }' >"$work/table"

# Prints "<median> <first quartile> <third quartile> <min> <max>" of column $1.
summary() {
    cut -d' ' -f"$1" "$work/table" | sort -g | awk '
        function at(p,   i, f) {
            i = 1 + (NR - 1) * p; f = int(i); return a[f] + (i - f) * (a[f + 1] - a[f])
        }
        { a[NR] = $1 }
        END { a[NR + 1] = a[NR]; print at(0.5), at(0.25), at(0.75), a[1], a[NR] }'
}

{
    for column in $(seq 10); do summary "$column"; done
} | awk -v runs="$runs" -v time_goal="$time_goal" -v memory_goal="$memory_goal" '
    { median[NR] = $1; q1[NR] = $2; q3[NR] = $3; low[NR] = $4; high[NR] = $5 }
    function ratio(c) {
        return sprintf("%.3fx (quartiles %.3f-%.3f, range %.3f-%.3f)",
            median[c], q1[c], q3[c], low[c], high[c])
    }
    END {
        printf "start-up, medians of %d rounds: program %.1f ms %.0f kB; " \
            "plain window %.1f ms %.0f kB; empty window %.1f ms %.0f kB\n",
            runs, median[1] / 1000, median[2], median[3] / 1000, median[4], median[5] / 1000,
            median[6]
        printf "program/plain window: time %s, goal %.2fx: %s\n",
            ratio(7), time_goal, median[7] <= time_goal ? "met" : "NOT met"
        printf "program/plain window: memory %s, goal %.2fx: %s\n",
            ratio(8), memory_goal, median[8] <= memory_goal ? "met" : "NOT met"
        printf "program/empty window: time %s; memory %s\n", ratio(9), ratio(10)
        if (median[8] > memory_goal) {
            print "startup_bench: the program\047s peak memory is above its goal" > "/dev/stderr"
            exit 1
        }
    }'
