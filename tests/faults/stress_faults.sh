#!/usr/bin/env bash
# Runs the fault tests many times, each run on two cores beside a load that copies and removes a
# tree of pages on the same two cores, and prints every failure. A fault test that passes here
# 200 times in a row does not fail by chance in CI; run it again whenever a fault test is added
# or changed.
#
#   tests/faults/stress_faults.sh [--runs N] [--slots K] [--first-core C] [--build DIR]
#                                 [--regex R] [--no-load]
#
# --runs N    how many runs of the tests in all (200)
# --slots K   how many runs at once, each pinned to a pair of cores of its own with its own load
#             (1; at most half the cores)
# --first-core C  the slots' pairs of cores start at core C (0), so that they can keep off the
#             cores other work on a shared machine is pinned to
# --build DIR the build folder with the tests (build)
# --regex R   the tests to run, as for ctest -R ('KillFaultTest|ChangeFaultTest|WriteFaultTest')
# --no-load   no copying beside the tests
#
# Each run is `ctest -j2 -R R` under taskset. Logs go to a scratch folder that is printed and
# kept when a run failed. Exits 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=200
slots=1
first=0
build=$root/build
regex='KillFaultTest|ChangeFaultTest|WriteFaultTest'
load=1
while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift ;;
        --slots) slots=$2; shift ;;
        --first-core) first=$2; shift ;;
        --build) build=$2; shift ;;
        --regex) regex=$2; shift ;;
        --no-load) load=0 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[[ -f $build/CTestTestfile.cmake ]] || { echo "no tests built in $build (scripts/test.sh builds them)" >&2; exit 2; }
command -v taskset > /dev/null || { echo "missing taskset (util-linux)" >&2; exit 2; }
cores=$(nproc)
if ((first < 0 || first + 2 > cores)); then
    echo "--first-core must be from 0 to $((cores - 2)) on $cores cores" >&2
    exit 2
fi
if ((slots < 1 || first + slots * 2 > cores)); then
    echo "--slots must be from 1 to $(((cores - first) / 2)) on $cores cores from core $first" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-stress-XXXXXX")
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill -- "-$pid" 2> /dev/null || kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
}
trap stop_all EXIT

# A tree of pages to copy: 400 files from 1 KB to 400 KB, about 80 MB.
if ((load)); then
    mkdir -p "$scratch/pages"
    for ((i = 0; i < 400; ++i)); do
        mkdir -p "$scratch/pages/d$((i % 20))"
        head -c $(((i * 7919) % 400000 + 1000)) /dev/urandom > "$scratch/pages/d$((i % 20))/p$i.htm"
    done
fi

# The load of one slot: copy the tree and remove the copy, again and again, on cores cpus.
start_load() {
    local slot=$1 cpus=$2
    setsid taskset -c "$cpus" bash -c '
        while :; do cp -r "$1/pages" "$1/copy-$2"; rm -rf "$1/copy-$2"; done' _ "$scratch" "$slot" \
        > /dev/null 2>&1 &
    pids+=($!)
}

# One slot: its runs one after another; a line per run in $scratch/slot-K.results.
run_slot() {
    local slot=$1 cpus=$2 count=$3 n
    for ((n = 1; n <= count; ++n)); do
        local log=$scratch/slot$slot-run$n.log
        if (cd "$build" && QT_QPA_PLATFORM=offscreen taskset -c "$cpus" \
                ctest -j2 --timeout 600 --output-on-failure -R "$regex") > "$log" 2>&1; then
            echo "pass $log" >> "$scratch/slot$slot.results"
            rm -f "$log"
        else
            echo "FAIL $log" >> "$scratch/slot$slot.results"
            echo "slot $slot run $n failed: $log"
        fi
    done
}

echo "$runs runs of -R '$regex' on $slots pair(s) of cores, load $( ((load)) && echo on || echo off); logs in $scratch"
started=$(date +%s)
workers=()
for ((slot = 0; slot < slots; ++slot)); do
    cpus="$((first + 2 * slot)),$((first + 2 * slot + 1))"
    count=$((runs / slots + (slot < runs % slots ? 1 : 0)))
    ((load)) && start_load "$slot" "$cpus"
    run_slot "$slot" "$cpus" "$count" &
    workers+=($!)
done
for pid in "${workers[@]}"; do wait "$pid" || true; done
stop_all
pids=()
trap - EXIT

total=$(cat "$scratch"/slot*.results 2> /dev/null | wc -l)
failed_logs=$(grep '^FAIL ' "$scratch"/slot*.results 2> /dev/null | cut -d' ' -f2 || true)
failed=$(printf '%s' "$failed_logs" | grep -c . || true)
echo "== $total runs in $(($(date +%s) - started)) s: $((total - failed)) passed, $failed failed"
if ((failed)); then
    echo "failing tests (runs in which each failed):"
    for log in $failed_logs; do
        grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)\)' "$log" |
            sed -E 's/^[[:space:]]*[0-9]+ - //' || echo "(no test named in $log)"
    done | sort | uniq -c | sort -rn
    echo "logs kept in $scratch"
    rm -rf "$scratch/pages"
    exit 1
fi
rm -rf "$scratch"
