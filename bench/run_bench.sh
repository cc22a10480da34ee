#!/usr/bin/env bash
# Whole runs side by side, on fresh copies of the same corpus, in one run of this script:
#   cp -r        the floor of a copy: every byte read and written once, inside the kernel
#   rm -rf       the other floor of a rewrite in place: freeing the old files, which every tool
#                that replaces a file pays (on a file system mounted with online discard, such
#                as ext4 with -o discard, it can take longer than cp -r)
#   rewrite_floor  what the file system alone costs a rewrite through a temporary file and a
#                rename (bench/rewrite_floor.cpp), in four forms; the best of them is the
#                floor a converting program can reach; and two synced forms, which put each
#                batch on the disk before its renames, as vlm does: the best of those is the
#                floor of a rewrite that a power cut cannot tear
#   vlm          the job of the default start-up (letters Windows-1250 -> ISO 8859-2 and the
#                charset text), over the tree (-R), as it runs without options, and with
#                --ahead 0 (nothing prepared ahead, one file after another)
#   sed, recode, iconv   what a user would pick instead for the same job, one file after
#                another and spread over all cores (xargs -P)
#   the window   the same run through the window, offscreen, where it is built
# Prints each median and its ratio to cp -r, to the fastest peer and to the floor, checks that
# all of them produced the same bytes, and measures the peak memory of vlm over each large file
# (at most 64 MB, whatever its size).
# The small files are measured twice: on the file system of --work, and on ext4 without online
# discard in an image file on a loop device, which the script makes, mounts and removes itself
# (as root; without root or a loop device it says so and measures --work alone). Both tables go
# to bench/results/DATE-small.md too, with the processors and the mount options.
# Then the job to real UTF-8 over the small pages: vlm -f cp1250 -t pravi-utf8 (every byte of
# the pages and the charset text) against iconv -f cp1250 -t utf-8 | sed > tmp; mv, one file
# after another and with xargs -P, checked to give the same bytes.
#
#   bench/run_bench.sh [--quick] [--reps N] [--build DIR] [--corpus DIR] [--work DIR]
#                      [--only small|large|utf8] [--skip NAME[,NAME...]] [--no-image]
#                      [--beside DIR]
#
# --beside: another build of vlm (a build folder, say of an earlier commit) run beside this
#   one in the same rounds, as "vlm of DIR", on the same copies, checked to give the same bytes.
# --quick: 1,000 small pages and one 17 MB page instead of 20,000 pages and 50, 100, 200 MB.
# --work: where the copies are made and rewritten; its file system is what is measured.
# --no-image: the small files on --work alone.
# The corpus (seeded, made by make_corpus) and the work copies live outside the repository.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
invocation="bench/run_bench.sh${*:+ $*}"
build=$here/../build-bench
quick=0
reps=
corpus=
work=/tmp/velmora-bench-work
only=
skip=,
image=1
beside=
while [[ $# -gt 0 ]]; do
    case $1 in
        --quick) quick=1 ;;
        --reps) reps=$2; shift ;;
        --build) build=$2; shift ;;
        --corpus) corpus=$2; shift ;;
        --work) work=$2; shift ;;
        --only) only=$2; shift ;;
        --skip) skip=,$2,; shift ;;
        --no-image) image=0 ;;
        --beside) beside=$2; shift ;;
        -h|--help) sed -n '2,38p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
if [[ $quick == 1 ]]; then
    pages=1000 large=17 reps=${reps:-5} corpus=${corpus:-/tmp/velmora-corpus-quick}
else
    pages=20000 large=50,100,200 reps=${reps:-3} corpus=${corpus:-/tmp/velmora-corpus}
fi
vlm=$build/src/cli/vlm
make_corpus=$build/bench/make_corpus
beside_vlm=${beside:+$beside/src/cli/vlm}
for tool in "$vlm" "$make_corpus" $beside_vlm; do
    [[ -x $tool ]] || { echo "missing $tool: build with -DVELMORA_BUILD_BENCH=ON" >&2; exit 2; }
done
for tool in sed recode iconv sha256sum /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "missing $tool (apt-get install recode time)" >&2; exit 2; }
done
cores=$(nproc)
export LC_ALL=C  # bytes are bytes for sed and sort

# ---- the corpus, made again only when its parameters change ----
params="pages=$pages large=$large seed=1250 generator=2"
if [[ ! -f $corpus/.params || $(cat "$corpus/.params") != "$params" ]]; then
    echo "making the corpus in $corpus ($params) ..."
    rm -rf "$corpus"
    "$make_corpus" "$corpus" --pages "$pages" --large "$large" --seed 1250
    echo "$params" > "$corpus/.params"
fi

# ---- the job: the search text (any letter case) and the four letters that differ ----
search='charset=windows-1250'
replace='charset=ISO-8859-2'
from=$'\x8a\x9a\x8e\x9e'  # Š š Ž ž in Windows-1250
to=$'\xa9\xb9\xae\xbe'    # the same in ISO 8859-2
sed_script=("-e" "s/$search/$replace/Ig" "-e" "y/$from/$to/")

files() { find "$1" -type f -name '*.htm' -print0; }

run_rm() { rm -rf "$1"; }

run_vlm() { "$vlm" -C "$1" -R --read-only no --here-only yes > "$work/vlm.log"; }
# The same with nothing prepared ahead: one file after another on the run's own thread.
run_vlm_serial() { "$vlm" -C "$1" -R --read-only no --here-only yes --ahead 0 > "$work/vlm.log"; }
# The other build's vlm, the same run.
run_vlm_beside() { "$beside_vlm" -C "$1" -R --read-only no --here-only yes > "$work/vlm-beside.log"; }
# What the file system alone costs the rewrite, in each of rewrite_floor's forms; its own clock.
floor_bench=$build/bench/rewrite_floor
# As many threads ahead as vlm takes by default (DefaultPrepareThreads): one for each processor
# beside the main one, at most 4.
floor_threads=$((cores - 1 < 4 ? cores - 1 : 4))
((floor_threads >= 1)) || floor_threads=1
run_floor_serial() { "$floor_bench" "$1" serial > "$work/floor.out"; }
run_floor_ahead() { "$floor_bench" "$1" ahead "$floor_threads" > "$work/floor.out"; }
run_floor_parallel() { "$floor_bench" "$1" parallel "$cores" > "$work/floor.out"; }
run_floor_folders() { "$floor_bench" "$1" folders "$cores" > "$work/floor.out"; }
# The floors of a rewrite that a power cut cannot tear: each batch of new files on the disk (one
# syncfs) before their renames, as vlm does, renamed in order by one thread or in many folders
# at once; not counted among the floors above.
run_floor_synced() { "$floor_bench" "$1" synced "$floor_threads" > "$work/floor.out"; }
run_floor_folders_synced() { "$floor_bench" "$1" folders-synced "$cores" > "$work/floor.out"; }
run_sed() { files "$1" | xargs -0 sed -i "${sed_script[@]}"; }
run_sed_p() { files "$1" | xargs -0 -P "$cores" -n 64 sed -i "${sed_script[@]}"; }
run_recode() {
    # "cp1250/": no surface, so that CR LF stays as it is.
    files "$1" | xargs -0 recode cp1250/..latin2
    files "$1" | xargs -0 sed -i -e "s/$search/$replace/Ig"
}
run_recode_p() {
    files "$1" | xargs -0 -P "$cores" -n 64 recode cp1250/..latin2
    files "$1" | xargs -0 -P "$cores" -n 64 sed -i -e "s/$search/$replace/Ig"
}
# sh -c "$iconv_each" SEARCH REPLACE FILE...: $0 is the search text, $1 the replacement.
iconv_each='r=$1; shift; for f; do
    iconv -f CP1250 -t ISO-8859-2 "$f" | sed -e "s/$0/$r/Ig" > "$f.iconv-tmp" && mv "$f.iconv-tmp" "$f"
done'
run_iconv() { files "$1" | xargs -0 sh -c "$iconv_each" "$search" "$replace"; }
run_iconv_p() { files "$1" | xargs -0 -P "$cores" -n 64 sh -c "$iconv_each" "$search" "$replace"; }

# The window's run, offscreen through the Qt host, where the window is built; its own clock
# times the run from the click on cmdChange, without the start-up of Qt.
window_bench=$build/bench/window_run_bench
run_window() { QT_QPA_PLATFORM=offscreen "$window_bench" "$1" > "$work/window.time" 2> /dev/null; }

contenders=(cp rm)
[[ -x $floor_bench ]] &&
    contenders+=(floor_serial floor_ahead floor_parallel floor_folders floor_synced floor_folders_synced)
contenders+=(vlm vlm_serial)
[[ -n $beside ]] && contenders+=(vlm_beside)
contenders+=(sed sed_p recode recode_p iconv iconv_p)
[[ -x $window_bench ]] && contenders+=(window)
peers=(sed sed_p recode recode_p iconv iconv_p)
floors=(floor_serial floor_ahead floor_parallel floor_folders)
synced_floors=(floor_synced floor_folders_synced)
label() {
    case $1 in
        cp) echo "cp -r" ;; rm) echo "rm -rf (freeing alone)" ;; vlm) echo "vlm" ;;
        vlm_serial) echo "vlm --ahead 0" ;;
        vlm_beside) echo "vlm of $beside" ;;
        floor_serial) echo "rewrite_floor serial" ;;
        floor_ahead) echo "rewrite_floor ahead $floor_threads" ;;
        floor_parallel) echo "rewrite_floor parallel $cores" ;;
        floor_folders) echo "rewrite_floor folders $cores" ;;
        floor_synced) echo "rewrite_floor synced $floor_threads" ;;
        floor_folders_synced) echo "rewrite_floor folders-synced $cores" ;;
        sed) echo "sed -i" ;; sed_p) echo "sed -i, xargs -P$cores" ;;
        recode) echo "recode + sed" ;; recode_p) echo "recode + sed, xargs -P$cores" ;;
        iconv) echo "iconv | sed > tmp; mv" ;; iconv_p) echo "iconv | sed > tmp; mv, -P$cores" ;;
        window) echo "window (offscreen), run only" ;;
    esac
}

digest() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum) | sha256sum | cut -c1-16; }

median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f", m}'; }
# The median of a contender's runs, from the times of the bench_tree that calls it.
# The fastest of the contenders named that were timed, and its median: "NAME SECONDS", or
# nothing when none was.
fastest_of() {
    local name m best= best_time=
    for name in "$@"; do
        [[ -n ${times[$name]:-} ]] || continue
        m=$(median_of "$name")
        if [[ -z $best ]] || awk -v a="$m" -v b="$best_time" 'BEGIN {exit !(a < b)}'; then
            best=$name best_time=$m
        fi
    done
    [[ -z $best ]] || echo "$best $best_time"
}
median_of() { echo "${times[$1]}" | tr ' ' '\n' | grep . | median; }

# Times every contender `reps` times on fresh copies of $corpus/$1; prints the table.
bench_tree() {
    local tree=$1 src=$corpus/$1
    local nfiles bytes
    nfiles=$(find "$src" -type f -name '*.htm' | wc -l)
    bytes=$(find "$src" -type f -name '*.htm' -printf '%s\n' | awk '{s+=$1} END {print s}')
    echo
    echo "== $tree: $nfiles files, $((bytes / 1048576)) MB, median of $reps runs, in page cache =="
    find "$src" -type f -exec cat {} + > /dev/null
    declare -A times sums
    local rep name dir t0 t1
    for ((rep = 1; rep <= reps; rep++)); do
        for name in "${contenders[@]}"; do
            [[ $skip == *",$name,"* ]] && continue
            dir=$work/$name
            rm -rf "$dir"
            if [[ $name != cp ]]; then
                cp -r "$src" "$dir"
            fi
            sync
            t0=$EPOCHREALTIME
            if [[ $name == cp ]]; then
                cp -r "$src" "$dir"
            else
                "run_$name" "$dir"
            fi
            t1=$EPOCHREALTIME
            if [[ $name == window ]]; then
                times[$name]+="$(cat "$work/window.time") "
            else
                times[$name]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f", b - a}') "
            fi
            if [[ $rep == 1 && $name != rm && $name != floor_* ]]; then
                sums[$name]=$(digest "$dir")
                if [[ $name == vlm ]]; then
                    # The job done: no declaration and no letter left in the old codes, no
                    # temporary file left behind, one row per file.
                    if grep -rliq "$search" "$dir" || grep -rlq "[$from]" "$dir"; then
                        echo "vlm left old text in $dir" >&2; exit 1
                    fi
                    if [[ -n $(find "$dir" -name '.*' -type f) ]]; then
                        echo "vlm left temporary files in $dir" >&2; exit 1
                    fi
                    [[ $(grep -cE ' - [0-9]+ Byte$' "$work/vlm.log") == "$nfiles" ]] ||
                        { echo "vlm logged a row for other than every file" >&2; exit 1; }
                fi
            fi
        done
    done
    local floor
    floor=$(median_of cp)
    printf '  %-34s %9s %9s %9s   %s\n' "" "median s" "x cp -r" "MB/s" "all runs (s)"
    for name in "${contenders[@]}"; do
        [[ -n ${times[$name]:-} ]] || continue
        local m
        m=$(median_of "$name")
        printf '  %-34s %9s %9s %9s   %s\n' "$(label "$name")" "$m" \
            "$(awk -v m="$m" -v f="$floor" 'BEGIN {printf "%.2f", m / f}')" \
            "$(awk -v m="$m" -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576 / m}')" \
            "${times[$name]}"
    done
    if [[ -n ${times[rm]:-} && -n ${times[vlm]:-} ]]; then
        # A rewrite in place both writes new files and frees the old ones; the two can overlap,
        # so the slower of them is the least such a run can take here.
        printf '  vlm / the slower of cp -r and rm -rf: %s\n' "$(awk -v v="$(median_of vlm)" \
            -v c="$floor" -v r="$(median_of rm)" 'BEGIN {f = c > r ? c : r; printf "%.2f", v / f}')"
    fi
    if [[ -n ${times[window]:-} && -n ${times[vlm]:-} ]]; then
        printf '  window / vlm: %s\n' "$(awk -v w="$(median_of window)" -v v="$(median_of vlm)" \
            'BEGIN {printf "%.2f", w / v}')"
    fi
    # The goals read off: the fastest peer over vlm (and the window), and vlm over the floor.
    local best_peer= best_peer_time= best_floor= best_floor_time= best_synced= best_synced_time=
    read -r best_peer best_peer_time < <(fastest_of "${peers[@]}") || true
    read -r best_floor best_floor_time < <(fastest_of "${floors[@]}") || true
    read -r best_synced best_synced_time < <(fastest_of "${synced_floors[@]}") || true
    # How far ahead of the fastest peer any rewrite that a power cut cannot tear can be.
    if [[ -n $best_peer && -n $best_synced ]]; then
        printf '  the fastest peer (%s) / the floor with its syncs (%s): %s\n' \
            "$(label "$best_peer")" "$(label "$best_synced")" "$(awk -v p="$best_peer_time" \
            -v f="$best_synced_time" 'BEGIN {printf "%.2f", p / f}')"
    fi
    local face
    for face in vlm window; do
        [[ -n ${times[$face]:-} ]] || continue
        if [[ -n $best_peer ]]; then
            printf '  the fastest peer (%s) / %s: %s (goal: 1.30 or more)\n' "$(label "$best_peer")" \
                "$(label "$face")" "$(awk -v p="$best_peer_time" -v v="$(median_of "$face")" \
                'BEGIN {printf "%.2f", p / v}')"
        fi
        if [[ -n $best_floor ]]; then
            printf '  %s / the floor (%s): %s (goal: 1.20 or less)\n' "$(label "$face")" \
                "$(label "$best_floor")" "$(awk -v f="$best_floor_time" \
                -v v="$(median_of "$face")" 'BEGIN {printf "%.2f", v / f}')"
        fi
        if [[ -n $best_synced ]]; then
            printf '  %s / the floor with its syncs (%s): %s\n' "$(label "$face")" \
                "$(label "$best_synced")" "$(awk -v f="$best_synced_time" \
                -v v="$(median_of "$face")" 'BEGIN {printf "%.2f", v / f}')"
        fi
    done
    # Every contender but cp -r must have produced the bytes vlm produced (or, with vlm skipped,
    # the first contender timed).
    local same=1 ref_name=vlm
    if [[ -z ${sums[vlm]:-} ]]; then
        ref_name=
        for name in "${contenders[@]}"; do
            [[ $name != cp && -n ${sums[$name]:-} ]] && { ref_name=$name; break; }
        done
    fi
    for name in "${contenders[@]}"; do
        [[ $name == cp || -z ${sums[$name]:-} ]] && continue
        if [[ ${sums[$name]} != "${sums[$ref_name]}" ]]; then
            echo "  DIFFERENT BYTES: $(label "$name") gave tree ${sums[$name]}," \
                "$(label "$ref_name") ${sums[$ref_name]}"
            same=0
        fi
    done
    if [[ -n ${sums[cp]:-} && ${sums[cp]} != "$(digest "$src")" ]]; then
        echo "  cp -r did not copy the tree" >&2
        same=0
    fi
    if [[ $same == 1 && -n $ref_name ]]; then
        echo "  same bytes: every contender produced tree ${sums[$ref_name]} (cp -r: the original)"
    fi
    for name in "${contenders[@]}"; do rm -rf "${work:?}/$name"; done
    [[ $same == 1 ]]
}

# The peak memory of vlm over each large file alone: a large file is converted as a stream, a
# stretch at a time, so its size sets neither the memory nor the limit (64 MB, whatever the size).
# Each file is measured as it is (CR LF) and with Unix line ends (LF), which make it one piece.
peak_memory() {
    local src=$corpus/large dir=$work/memory limit_kb=$((64 * 1024)) status=0 file size rss ends
    echo
    echo "== peak memory: vlm over each large file alone (limit 64 MB) =="
    while IFS= read -r file; do
        for ends in 'CR LF' LF; do
            rm -rf "$dir"
            mkdir -p "$dir"
            if [[ $ends == LF ]]; then
                tr -d '\r' < "$file" > "$dir/$(basename "$file")"
            else
                cp "$file" "$dir/"
            fi
            sync
            size=$(stat -c %s "$dir/$(basename "$file")")
            rss=$(/usr/bin/time -v "$vlm" -C "$dir" -R --read-only no --here-only yes 2>&1 > /dev/null |
                awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
            awk -v r="$rss" -v l="$size" -v n="$(basename "$file")" -v e="$ends" 'BEGIN {
                printf "  %-10s %-5s %7.1f MB: maximum resident set %5.1f MB\n", n, e, l / 1048576, r / 1024 }'
            [[ $rss -le $limit_kb ]] || { echo "  OVER THE LIMIT" >&2; status=1; }
        done
    done < <(find "$src" -type f -name '*.htm' -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
    rm -rf "$dir"
    return $status
}

# ---- the job to real UTF-8: the whole page and the charset text ----
utf8_replace='charset=UTF-8'
run_vlm_utf8() {
    "$vlm" -C "$1" -R --read-only no --here-only yes -f cp1250 -t pravi-utf8 > "$work/vlm.log"
}
run_vlm_utf8_serial() {
    "$vlm" -C "$1" -R --read-only no --here-only yes -f cp1250 -t pravi-utf8 --ahead 0 \
        > "$work/vlm.log"
}
# sh -c "$iconv_utf8_each" SEARCH REPLACE FILE...
iconv_utf8_each='r=$1; shift; for f; do
    iconv -f CP1250 -t UTF-8 "$f" | sed -e "s/$0/$r/Ig" > "$f.iconv-tmp" && mv "$f.iconv-tmp" "$f"
done'
run_iconv_utf8() { files "$1" | xargs -0 sh -c "$iconv_utf8_each" "$search" "$utf8_replace"; }
run_iconv_utf8_p() {
    files "$1" | xargs -0 -P "$cores" -n 64 sh -c "$iconv_utf8_each" "$search" "$utf8_replace"
}
utf8_label() {
    case $1 in
        cp) echo "cp -r" ;;
        vlm_utf8) echo "vlm -f cp1250 -t pravi-utf8" ;;
        vlm_utf8_serial) echo "vlm ... --ahead 0" ;;
        iconv_utf8) echo "iconv -t utf-8 | sed > tmp; mv" ;;
        iconv_utf8_p) echo "iconv -t utf-8 | sed > tmp; mv, -P$cores" ;;
    esac
}

# The UTF-8 job over fresh copies of $corpus/small, `reps` times each; prints the table and
# checks that every contender gave the bytes vlm gave, with no old declaration left.
bench_utf8() {
    local src=$corpus/small nfiles bytes
    nfiles=$(find "$src" -type f -name '*.htm' | wc -l)
    bytes=$(find "$src" -type f -name '*.htm' -printf '%s\n' | awk '{s+=$1} END {print s}')
    echo
    echo "== small to UTF-8: $nfiles files, $((bytes / 1048576)) MB, median of $reps runs =="
    find "$src" -type f -exec cat {} + > /dev/null
    local names=(cp vlm_utf8 vlm_utf8_serial iconv_utf8 iconv_utf8_p)
    declare -A times sums
    local rep name dir t0 t1
    for ((rep = 1; rep <= reps; rep++)); do
        for name in "${names[@]}"; do
            [[ $skip == *",$name,"* ]] && continue
            dir=$work/$name
            rm -rf "$dir"
            [[ $name != cp ]] && cp -r "$src" "$dir"
            sync
            t0=$EPOCHREALTIME
            if [[ $name == cp ]]; then cp -r "$src" "$dir"; else "run_$name" "$dir"; fi
            t1=$EPOCHREALTIME
            times[$name]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f", b - a}') "
            if [[ $rep == 1 && $name != cp ]]; then
                sums[$name]=$(digest "$dir")
                if grep -rliq "$search" "$dir"; then
                    echo "$(utf8_label "$name") left the old declaration in $dir" >&2; exit 1
                fi
            fi
        done
    done
    local floor
    floor=$(median_of cp)
    printf '  %-34s %9s %9s %9s   %s\n' "" "median s" "x cp -r" "MB/s" "all runs (s)"
    for name in "${names[@]}"; do
        [[ -n ${times[$name]:-} ]] || continue
        local m
        m=$(median_of "$name")
        printf '  %-34s %9s %9s %9s   %s\n' "$(utf8_label "$name")" "$m" \
            "$(awk -v m="$m" -v f="$floor" 'BEGIN {printf "%.2f", m / f}')" \
            "$(awk -v m="$m" -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576 / m}')" \
            "${times[$name]}"
    done
    local same=1
    for name in "${names[@]}"; do
        [[ $name == cp || -z ${sums[$name]:-} || -z ${sums[vlm_utf8]:-} ]] && continue
        if [[ ${sums[$name]} != "${sums[vlm_utf8]}" ]]; then
            echo "  DIFFERENT BYTES: $(utf8_label "$name") gave tree ${sums[$name]}," \
                "vlm ${sums[vlm_utf8]}"
            same=0
        fi
    done
    [[ $same == 1 ]] && echo "  same bytes: every contender produced tree ${sums[vlm_utf8]:-?}"
    for name in "${names[@]}"; do rm -rf "${work:?}/$name"; done
    [[ $same == 1 ]]
}

# ---- the second disk: ext4 without online discard, in an image file on a loop device ----
image_file= image_mount= image_loop=
remove_image() {
    if [[ -n $image_mount ]] && mountpoint -q "$image_mount"; then
        umount "$image_mount" || umount -l "$image_mount" || true
    fi
    [[ -n $image_mount ]] && rmdir "$image_mount" 2> /dev/null || true
    [[ -n $image_file ]] && rm -f "$image_file"
    image_file= image_mount=
}
# Makes, formats and mounts the image beside --work; prints why not, and fails, where it cannot.
make_image() {
    if [[ $(id -u) != 0 ]]; then
        echo "not root: no ext4 image without discard, --work alone is measured"
        return 1
    fi
    if ! command -v mkfs.ext4 > /dev/null || ! command -v losetup > /dev/null ||
        ! losetup -f > /dev/null 2>&1; then
        echo "no free loop device or no mkfs.ext4: no ext4 image, --work alone is measured"
        return 1
    fi
    local parent
    parent=$(dirname "$work")
    image_file=$parent/velmora-bench-ext4.img
    image_mount=$parent/velmora-bench-ext4
    trap remove_image EXIT
    # Room for every contender's copy of the tree at once, with space to spare (sparse).
    local size_mb
    size_mb=$(du -sm "$corpus/small" | awk -v n="${#contenders[@]}" '{print int($1 * (n + 2) * 1.5) + 256}')
    rm -f "$image_file"
    truncate -s "${size_mb}M" "$image_file"
    mkfs.ext4 -q -F "$image_file"
    mkdir -p "$image_mount"
    if ! mount -o loop,nodiscard "$image_file" "$image_mount"; then
        echo "the ext4 image could not be mounted: --work alone is measured"
        remove_image
        return 1
    fi
    image_loop=$(findmnt -no SOURCE -T "$image_mount")
    return 0
}

mkdir -p "$work"
cpu_model=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
work_mount=$(findmnt -no SOURCE,FSTYPE,OPTIONS -T "$work" 2> /dev/null || echo '?')
echo "corpus $corpus ($params); vlm $vlm; $cores cores ($cpu_model)"
echo "work $work on $work_mount"
status=0
if [[ $only != large && $only != utf8 ]]; then
    results_dir=$here/results
    stamp=$(date -u +%Y-%m-%d)
    suffix=
    [[ $quick == 1 ]] && suffix=-quick
    results=$results_dir/$stamp-small$suffix.md
    mkdir -p "$results_dir"
    small_out=$(mktemp)
    {
        echo "disk 1: $work on $work_mount"
        bench_tree small
    } | tee "$small_out" || status=1
    image_out=$(mktemp)
    if [[ $image == 1 ]]; then
        if make_image > "$image_out"; then
            image_work=$image_mount/work
            mkdir -p "$image_work"
            image_options=$(findmnt -no SOURCE,FSTYPE,OPTIONS -T "$image_work")
            {
                echo
                echo "disk 2: $image_work on $image_options (image $image_file)"
                work=$image_work  # in this subshell only
                bench_tree small
            } | tee -a "$image_out" || status=1
            remove_image
        else
            cat "$image_out"
        fi
    fi
    {
        echo "# Small files, $stamp"
        echo
        echo "The small files of \`$invocation\` ($params, medians of $reps"
        echo "runs on fresh copies, in page cache): $cores processors, $cpu_model."
        [[ $skip == , ]] || echo "Left out: ${skip:1:-1}."
        echo "The machine is shared with other builds: read the ratios, not the seconds."
        echo
        echo '```'
        cat "$small_out" "$image_out"
        echo '```'
    } > "$results"
    rm -f "$small_out" "$image_out"
    echo
    echo "written to $results"
fi
[[ $only == small || $only == utf8 ]] || bench_tree large || status=1
[[ $only == small || $only == utf8 ]] || peak_memory || status=1
[[ $only == large ]] || bench_utf8 || status=1
exit $status
