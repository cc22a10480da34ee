#!/usr/bin/env bash
# The peak memory and the time of vlm writing a large page in place: a page with a second name
# in another folder, which a rename would split, so that the run writes it through its journal
# a stretch at a time. Each size is one page of the benchmark corpus (make_corpus, CR LF), run
# once with this build's vlm and, with --beside, once with another build's, on fresh copies;
# both must give the same bytes, keep the two names one file and leave nothing beside it.
#
#   bench/linked_page_bench.sh [--build DIR] [--beside DIR] [--sizes MB[,MB...]] [--work DIR]
#
# --build: the build folder of vlm and make_corpus (build-bench); --beside: another build
# folder, say of an earlier commit; --sizes: the pages' sizes (300,1024); --work: where the
# pages live (/tmp/velmora-linked-bench; its file system is what is measured).
# Exits with 1 when a peak is over 64 MB, or when the two builds' bytes differ.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$here/../build-bench
beside=
sizes=300,1024
work=/tmp/velmora-linked-bench
while [[ $# -gt 0 ]]; do
    case $1 in
        --build) build=$2; shift ;;
        --beside) beside=$2; shift ;;
        --sizes) sizes=$2; shift ;;
        --work) work=$2; shift ;;
        -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
vlms=("$build/src/cli/vlm")
[[ -n $beside ]] && vlms+=("$beside/src/cli/vlm")
for tool in "${vlms[@]}" "$build/bench/make_corpus" /usr/bin/time; do
    [[ -x $tool ]] || { echo "missing $tool" >&2; exit 2; }
done

mkdir -p "$work"
corpus=$work/corpus
params="sizes=$sizes seed=1250"
if [[ ! -f $corpus/.params || $(cat "$corpus/.params") != "$params" ]]; then
    rm -rf "$corpus"
    "$build/bench/make_corpus" "$corpus" --pages 0 --large "$sizes" --seed 1250 > /dev/null
    echo "$params" > "$corpus/.params"
fi
echo "work $work on $(df --output=source "$work" | tail -1) $(stat -f -c %T "$work"); $(nproc) cores"

status=0
while IFS= read -r page; do
    first_sum=
    for vlm in "${vlms[@]}"; do
        run=$work/run link=$work/link
        rm -rf "$run" "$link"
        mkdir -p "$run" "$link"
        cp "$page" "$run/page.htm"
        ln "$run/page.htm" "$link/page.htm"
        sync
        /usr/bin/time -v "$vlm" -C "$run" page.htm > "$work/vlm.out" 2> "$work/time.err" ||
            { cat "$work/vlm.out" "$work/time.err" >&2; exit 1; }
        rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.err")
        wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$work/time.err")
        sum=$(sha256sum < "$run/page.htm" | cut -c1-16)
        awk -v v="$vlm" -v s="$(stat -c %s "$page")" -v r="$rss" -v w="$wall" -v h="$sum" 'BEGIN {
            printf "  %-48s %7.1f MB page: peak %7.1f MB, %s (m:s), bytes %s\n", v, s / 1048576, r / 1024, w, h }'
        [[ $(stat -c %i "$run/page.htm") == $(stat -c %i "$link/page.htm") ]] ||
            { echo "  THE TWO NAMES ARE TWO FILES NOW" >&2; status=1; }
        [[ $(ls -A "$run") == page.htm ]] || { echo "  LEFT BESIDE IT: $(ls -A "$run")" >&2; status=1; }
        if [[ $vlm == "${vlms[0]}" ]]; then
            first_sum=$sum
            ((rss <= 64 * 1024)) || { echo "  OVER 64 MB" >&2; status=1; }
        elif [[ $sum != "$first_sum" ]]; then
            echo "  DIFFERENT BYTES" >&2
            status=1
        fi
    done
done < <(find "$corpus/large" -type f -name '*.htm' -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
rm -rf "$work/run" "$work/link"
exit $status
