#!/usr/bin/env bash
# Start-up cost of the program against a bare Qt window built the same way, under Xvfb: the time
# from exec to the first paint reaching the screen, and the peak memory (VmHWM) once painted.
# Prints the medians of several alternating runs and whether they are within the goal.
# Usage: startup_bench.sh PROGRAM BARE_WINDOW [RUNS]
set -euo pipefail

program=$1
bare=$2
runs=${3:-15}
goal=1.15

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Qt's painting log, stamped with the wall clock, marks the first flush to the screen.
export TZ=UTC
export QT_LOGGING_RULES="qt.widgets.painting=true"
export QT_MESSAGE_PATTERN='%{time hh:mm:ss.zzz} %{message}'

milliseconds_of_day() { # hh:mm:ss.zzz
    IFS=':.' read -r h m s ms <<<"$1"
    echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 1000 + 10#$ms))
}

# Prints "<milliseconds to first paint> <peak kB>" for one start of $1.
measure() {
    local log=$work/log start_ns pid stamp
    start_ns=$(date +%s%N)
    # Without CAP_SYS_RAWIO: the program must not hold a port grant on this machine.
    setpriv --bounding-set=-sys_rawio --inh-caps=-all -- "$1" 2>"$log" &
    pid=$!
    for _ in $(seq 500); do
        stamp=$(grep -m1 -oE '^[0-9:.]+ Flushing' "$log" | cut -d' ' -f1 || true)
        [ -n "$stamp" ] && break
        sleep 0.01
    done
    [ -n "$stamp" ] || { kill "$pid"; echo "no paint from $1" >&2; exit 1; }
    local peak
    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    local start_of_day=$((start_ns / 1000000 % 86400000))
    echo "$(($(milliseconds_of_day "$stamp") - start_of_day)) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for _ in $(seq "$runs"); do
    measure "$program" >>"$work/program"
    measure "$bare" >>"$work/bare"
done

program_ms=$(cut -d' ' -f1 "$work/program" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
program_kb=$(cut -d' ' -f2 "$work/program" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
awk -v pm="$program_ms" -v bm="$bare_ms" -v pk="$program_kb" -v bk="$bare_kb" -v goal="$goal" -v runs="$runs" 'BEGIN {
    met = (pm / bm <= goal && pk / bk <= goal) ? "met" : "NOT met"
    printf "start-up, median of %d runs: first paint %d ms vs %d ms bare (%.2fx); peak memory %d kB vs %d kB bare (%.2fx); goal %.2fx: %s\n",
        runs, pm, bm, pm / bm, pk, bk, pk / bk, goal, met
}'
