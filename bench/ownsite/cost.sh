#!/usr/bin/env bash
# What choosing each file's own table costs: the run that takes each file's own table into real
# UTF-8 (vlm -f prepoznaj -t pravi-utf8) against the one-table run (vlm -f cp1250 -t
# pravi-utf8) over the same 20,000 small pages of the benchmark corpus (bench/make_corpus, all
# Windows-1250), each run on a fresh copy made before its clock starts, alternating, the wall
# time and the processor time (user and system) of each; the medians of REPS and their ratio.
#
#   bench/ownsite/cost.sh [--build DIR] [--work DIR] [--pages N] [--reps N] [--ahead N]
#
# DIR defaults to build-bench (cmake -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_BENCH=ON, targets
# vlm and make_corpus), --work to /tmp/velmora-cost. Both runs must give the same tree: each
# page of the corpus is sure Windows-1250, so each file's own table is the one of the other run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-bench
work=/tmp/velmora-cost
pages=20000
reps=3
ahead=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --build) build=$(cd "$2" && pwd); shift ;;
        --work) work=$2; shift ;;
        --pages) pages=$2; shift ;;
        --reps) reps=$2; shift ;;
        --ahead) ahead=(--ahead "$2"); shift ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
vlm=$build/src/cli/vlm
make_corpus=$build/bench/make_corpus
for tool in "$vlm" "$make_corpus"; do
    [[ -x $tool ]] || { echo "missing $tool (build the targets vlm and make_corpus)" >&2; exit 2; }
done
mkdir -p "$work"
corpus=$work/corpus
if [[ ! -d $corpus/small ]]; then
    # One large page, which the runs leave alone (they take the small pages only).
    "$make_corpus" "$corpus" --pages "$pages" --large 1 --seed 1250 > /dev/null
fi
nfiles=$(find "$corpus/small" -type f | wc -l)

# One run on a fresh copy: "wall cpu tree-hash".
run_once() {
    local from=$1 copy=$work/copy
    rm -rf "$copy"
    cp -r "$corpus/small" "$copy"
    sync
    local start end times
    start=$(date +%s.%N)
    times=$( { /usr/bin/time -f '%U %S' "$vlm" -C "$copy" -R -q -f "$from" -t pravi-utf8 \
                   "${ahead[@]}" > /dev/null; } 2>&1 )
    end=$(date +%s.%N)
    local hash
    hash=$(cd "$copy" && find . -type f -print0 | sort -z | xargs -0 cat | sha256sum | cut -c1-16)
    awk -v s="$start" -v e="$end" -v t="$times" -v h="$hash" \
        'BEGIN { split(t, a, " "); printf "%.3f %.3f %s\n", e - s, a[1] + a[2], h }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

own_wall=() own_cpu=() one_wall=() one_cpu=() hashes=()
for ((i = 0; i < reps; ++i)); do
    read -r w c h < <(run_once cp1250); one_wall+=("$w"); one_cpu+=("$c"); hashes+=("$h")
    read -r w c h < <(run_once prepoznaj); own_wall+=("$w"); own_cpu+=("$c"); hashes+=("$h")
done
rm -rf "$work/copy"
same=yes
for h in "${hashes[@]}"; do [[ $h == "${hashes[0]}" ]] || same=no; done
ow=$(printf '%s\n' "${own_wall[@]}" | median); oc=$(printf '%s\n' "${own_cpu[@]}" | median)
nw=$(printf '%s\n' "${one_wall[@]}" | median); nc=$(printf '%s\n' "${one_cpu[@]}" | median)
echo "$nfiles pages, medians of $reps runs (seconds), the same tree in every run: $same (${hashes[0]})"
echo "| run | wall | processor (user + system) |"
echo "|---|---:|---:|"
echo "| vlm -f cp1250 -t pravi-utf8 | $nw | $nc |"
echo "| vlm -f prepoznaj -t pravi-utf8 | $ow | $oc |"
awk -v a="$ow" -v b="$nw" -v c="$oc" -v d="$nc" \
    'BEGIN { printf "| ratio | %.2f | %.2f |\n", a / b, c / d }'
[[ $same == yes ]]
