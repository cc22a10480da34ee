#!/usr/bin/env bash
# Power cut after a run: does a vlm run that ended with 0 leave every page durable? For each file
# system it makes an image file, mounts it through a loop device, writes a corpus there, runs vlm
# over it, and right after vlm exits (no sync, no unmount) copies the image file. The copy holds
# only what the file system had sent to the device, which is what a power cut leaves. The copy
# is then mounted (ext4, XFS and btrfs replay their journals; vfat gets fsck.vfat -a) and every
# page compared with the bytes the same run gives on the normal disk.
#
#   tests/faults/power_cut.sh [--vlm PATH] [--make-corpus PATH] [--fs LIST] [--install]
#                             [--delay S] [--no-stop] [--keep]
#
# --vlm PATH          the vlm to check (build*/src/cli/vlm)
# --make-corpus PATH  the corpus writer (build*/bench/make_corpus; -DVELMORA_BUILD_BENCH=ON)
# --fs LIST           the file systems, separated by commas
#                     (ext4,ext4-noauto_da_alloc,xfs,btrfs,vfat)
# --install           apt-get install xfsprogs btrfs-progs dosfstools first
# --delay S           wait S seconds after vlm exits before copying the image (0); shows what
#                     the file system's own commits make durable later
# --no-stop           without the copies taken while a run is stopped half-way
# --keep              keep the scratch folder (images, logs)
#
# Needs root and free loop devices; without them (or without any mkfs tool) it says so and ends
# with 0. Rows: "default" is `vlm -C DIR -R`, "--ahead 2" the same with --ahead 2; both PASS only
# when every page holds its new bytes and no temporary file is left. The "stopped" rows copy the
# image while vlm is stopped (SIGSTOP) half-way through its bytes: there every page must hold its
# old or its complete new bytes (leftover temporary files are allowed). The copy of a live image
# is checked against a second read and taken again when the two differ; when no two reads agree
# the row is informational. Exits 1 when a verdict is FAIL.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

vlm=
make_corpus=
fs_list=ext4,ext4-noauto_da_alloc,xfs,btrfs,vfat
install=0
delay=0
stop_rows=1
keep=0
image_mb=512    # XFS wants at least 300 MB; sparse, so only the written blocks take space
pages=200
large_mb=4,12   # two larger pages, split into pieces by vlm

usage() { sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; }

while [[ $# -gt 0 ]]; do
    case $1 in
        --vlm) vlm=$2; shift ;;
        --make-corpus) make_corpus=$2; shift ;;
        --fs) fs_list=$2; shift ;;
        --install) install=1 ;;
        --delay) delay=$2; shift ;;
        --no-stop) stop_rows=0 ;;
        --keep) keep=1 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

skip() {
    echo "power_cut: skipped: $*"
    exit 0
}

# ---- cleanup: every mount and loop device this script made, on every exit ----

scratch=
mounts=()
loops=()
vlm_pid=

cleanup() {
    local i
    if [[ -n $vlm_pid ]]; then
        kill -CONT "$vlm_pid" 2> /dev/null || true
        kill -KILL "$vlm_pid" 2> /dev/null || true
        wait "$vlm_pid" 2> /dev/null || true
    fi
    for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do
        umount "${mounts[i]}" 2> /dev/null || umount -l "${mounts[i]}" 2> /dev/null || true
    done
    for ((i = ${#loops[@]} - 1; i >= 0; --i)); do
        losetup -d "${loops[i]}" 2> /dev/null || true
    done
    if [[ -n $scratch && -d $scratch ]]; then
        if ((keep)); then
            echo "scratch kept in $scratch"
        else
            rm -rf "$scratch"
        fi
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Removes one value from the array named $1.
forget() {
    local -n list=$1
    local kept=() item
    for item in "${list[@]}"; do [[ $item == "$2" ]] || kept+=("$item"); done
    list=("${kept[@]}")
}

# attach_loop IMAGE: sets $loop to the new loop device.
attach_loop() {
    loop=$(losetup --find --show "$1")
    loops+=("$loop")
}

detach_loop() {
    # btrfs remembers the devices it has seen, and the copy has the same fsid.
    if command -v btrfs > /dev/null; then btrfs device scan --forget "$1" 2> /dev/null || true; fi
    losetup -d "$1"
    forget loops "$1"
}

mount_dev() {  # DEV DIR [OPTIONS]
    mkdir -p "$2"
    mount ${3:+-o "$3"} "$1" "$2" || return 1
    mounts+=("$2")
}

unmount_dir() {
    umount "$1"
    forget mounts "$1"
}

# ---- the tools ----

find_built() {  # RELATIVE-PATH: the first build*/RELATIVE-PATH of the worktree
    local candidate
    for candidate in "$root"/build/"$1" "$root"/build*/"$1"; do
        [[ -x $candidate ]] && { echo "$candidate"; return 0; }
    done
    return 1
}

find_tools() {
    [[ -n $vlm ]] || vlm=$(find_built src/cli/vlm) ||
        { echo "no built vlm found (give --vlm PATH)" >&2; exit 2; }
    [[ -n $make_corpus ]] || make_corpus=$(find_built bench/make_corpus) ||
        { echo "no built make_corpus found (configure with -DVELMORA_BUILD_BENCH=ON," \
               "or give --make-corpus PATH)" >&2; exit 2; }
    [[ -x $vlm ]] || { echo "not a program: $vlm" >&2; exit 2; }
    [[ -x $make_corpus ]] || { echo "not a program: $make_corpus" >&2; exit 2; }
    vlm=$(realpath "$vlm")
    make_corpus=$(realpath "$make_corpus")
}

mkfs_tool() {  # FS: the mkfs program it needs
    case $1 in
        ext4|ext4-noauto_da_alloc) echo mkfs.ext4 ;;
        xfs) echo mkfs.xfs ;;
        btrfs) echo mkfs.btrfs ;;
        vfat) echo mkfs.vfat ;;
        *) echo "unknown file system $1" >&2; exit 2 ;;
    esac
}

kernel_type() {  # FS: the type the kernel mounts
    case $1 in ext4*) echo ext4 ;; *) echo "$1" ;; esac
}

mount_options() {
    case $1 in ext4-noauto_da_alloc) echo noauto_da_alloc ;; *) echo "" ;; esac
}

label() {
    case $1 in ext4-noauto_da_alloc) echo "ext4 noauto_da_alloc" ;; *) echo "$1" ;; esac
}

kernel_has() {  # TYPE
    grep -qw "$1" /proc/filesystems && return 0
    if command -v modprobe > /dev/null; then modprobe -q "$1" 2> /dev/null || true; fi
    grep -qw "$1" /proc/filesystems
}

# Why FS cannot be checked here, or nothing.
missing_for() {
    local tool
    tool=$(mkfs_tool "$1")
    command -v "$tool" > /dev/null || { echo "no $tool"; return; }
    kernel_has "$(kernel_type "$1")" || { echo "kernel has no $(kernel_type "$1")"; return; }
    [[ $1 != vfat ]] || command -v fsck.vfat > /dev/null || echo "no fsck.vfat"
}

check_machine() {
    ((EUID == 0)) || skip "needs root (loop devices, mount)"
    if ((install)); then
        echo "installing xfsprogs btrfs-progs dosfstools"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q xfsprogs btrfs-progs dosfstools \
            > /dev/null
    fi
    command -v losetup > /dev/null || skip "no losetup"
    losetup -f > /dev/null 2>&1 || skip "no free loop device"
    local fs any=0
    for fs in ${fs_list//,/ }; do
        command -v "$(mkfs_tool "$fs")" > /dev/null && any=1
    done
    ((any)) || skip "no mkfs tool for any of $fs_list (--install installs them)"
}

# ---- the corpus and the bytes it should end with ----

vlm_args() {  # RUN: the options of the run
    case $1 in
        default|stopped) echo "-R" ;;
        ahead|stopped-ahead) echo "-R --ahead 2" ;;
    esac
}

run_label() {
    case $1 in
        default) echo "default" ;;
        ahead) echo "--ahead 2" ;;
        stopped) echo "stopped (default)" ;;
        stopped-ahead) echo "stopped (--ahead 2)" ;;
    esac
}

# The md5 sums of the pages under a tree, by relative path; the hidden temporary files left out.
page_sums() {
    (cd "$1" && find . -type f ! -name '.*' -print0 | sort -z | xargs -0 -r md5sum)
}

make_expected() {
    mkdir -p "$scratch/cwd"  # vlm reads vlm.cfg from the current directory: an empty one
    "$make_corpus" "$scratch/original" --pages "$pages" --large "$large_mb" --seed 1250
    page_sums "$scratch/original" > "$scratch/old.sums"
    total_bytes=$(du -sb --apparent-size "$scratch/original" | cut -f1)
    page_count=$(wc -l < "$scratch/old.sums")
    local run
    for run in default ahead; do
        cp -a "$scratch/original" "$scratch/expected-$run"
        # shellcheck disable=SC2046
        (cd "$scratch/cwd" && "$vlm" -C "$scratch/expected-$run" $(vlm_args "$run")) \
            > "$scratch/expected-$run.log" 2>&1 ||
            { echo "vlm failed on the normal disk; see $scratch/expected-$run.log" >&2; keep=1; exit 2; }
        page_sums "$scratch/expected-$run" > "$scratch/new-$run.sums"
        rm -rf "$scratch/expected-$run"
    done
    cmp -s "$scratch/new-default.sums" "$scratch/new-ahead.sums" ||
        { echo "vlm -R and vlm -R --ahead 2 give different bytes on the normal disk" >&2; exit 2; }
    mv "$scratch/new-default.sums" "$scratch/new.sums"
    rm -f "$scratch/new-ahead.sums"
    if cmp -s "$scratch/old.sums" "$scratch/new.sums"; then
        echo "the run changes no page of the corpus" >&2
        exit 2
    fi
}

# ---- one file system ----

# mkfs FS DEV. ext4 writes its inode tables and journal at once, so that no lazy initialisation
# writes to the device while the copies are taken; everything else is the tools' default.
make_fs() {
    case $1 in
        ext4*) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$2" ;;
        xfs) mkfs.xfs -q -f "$2" ;;
        btrfs) mkfs.btrfs -q -f "$2" > /dev/null ;;
        vfat) mkfs.vfat -F 32 "$2" > /dev/null ;;
    esac
}

# copy_image IMAGE COPY: copies the backing file and reads it again; a copy that equals the second
# read holds the device as it was at one moment. Returns 1 when no two reads agreed.
copy_image() {
    local try
    for ((try = 0; try < 20; ++try)); do
        cp --sparse=always --reflink=never "$1" "$2"
        cmp -s "$1" "$2" && return 0
    done
    return 1
}

# Stops vlm once it has written half the corpus's bytes. Returns 1 when it ended before that.
stop_half_way() {
    local pid=$1 half=$((total_bytes / 2)) key value written state
    while :; do
        read -r _ _ state _ < "/proc/$pid/stat" 2> /dev/null || return 1
        [[ $state != Z && $state != X ]] || return 1
        written=0
        while read -r key value; do
            if [[ $key == wchar: ]]; then written=$value; fi
        done < "/proc/$pid/io" 2> /dev/null || return 1
        ((written < half)) || break
    done
    kill -STOP "$pid" 2> /dev/null || return 1
    while :; do  # the signal is delivered at once, but wait until the process shows it
        read -r _ _ state _ < "/proc/$pid/stat" 2> /dev/null || return 1
        [[ $state == T ]] && return 0
        [[ $state == Z || $state == X ]] && return 1
    done
}

# The result of a case, for the table: row_new row_old row_other row_left row_verdict row_note.
check_case() {  # FS RUN
    local fs=$1 run=$2 dir=$scratch/$1-$2
    local image=$dir/image snapshot=$dir/snapshot mnt=$dir/mnt snap_mnt=$dir/snap-mnt
    local vlm_rc=0 copied=1 stopped=1 original_loop
    row_new=- row_old=- row_other=- row_left=- row_verdict=FAIL row_note=
    mkdir -p "$dir"
    truncate -s "${image_mb}M" "$image"
    attach_loop "$image"
    original_loop=$loop
    make_fs "$fs" "$original_loop"
    mount_dev "$original_loop" "$mnt" "$(mount_options "$fs")"
    cp -r "$scratch/original" "$mnt/corpus"
    sync -f "$mnt"

    # shellcheck disable=SC2046
    (cd "$scratch/cwd" && exec "$vlm" -C "$mnt/corpus" $(vlm_args "$run")) > "$dir/vlm.log" 2>&1 &
    vlm_pid=$!
    if [[ $run == stopped* ]]; then
        if stop_half_way "$vlm_pid"; then
            copy_image "$image" "$snapshot" || copied=0
            kill -CONT "$vlm_pid"
        else
            stopped=0
        fi
    fi
    wait "$vlm_pid" || vlm_rc=$?
    vlm_pid=
    if [[ $run != stopped* ]]; then
        ((delay == 0)) || sleep "$delay"
        copy_image "$image" "$snapshot" || copied=0
    fi
    unmount_dir "$mnt"
    detach_loop "$original_loop"
    rm -f "$image"

    if ((vlm_rc != 0)); then
        row_note="vlm ended with $vlm_rc (see $dir/vlm.log)"
        keep=1
    fi
    if ((!stopped)); then
        row_verdict="n/a"
        row_note="vlm ended before it was half-way"
        return
    fi
    attach_loop "$snapshot"
    if [[ $fs == vfat ]]; then
        fsck.vfat -a "$loop" > "$dir/fsck.log" 2>&1 || (($? <= 1)) ||
            row_note="fsck.vfat failed (see $dir/fsck.log)"
    fi
    if ! mount_dev "$loop" "$snap_mnt" "$(mount_options "$fs")"; then
        row_note="the copy does not mount"
        detach_loop "$loop"
        return
    fi
    compare_pages "$snap_mnt/corpus" "$dir"
    unmount_dir "$snap_mnt"
    detach_loop "$loop"
    rm -f "$snapshot"

    if [[ $run == stopped* ]]; then
        ((row_other == 0)) && row_verdict=ok
    else
        ((row_new == page_count && row_left == 0 && vlm_rc == 0)) && row_verdict=PASS
    fi
    if ((!copied)); then
        row_verdict="$row_verdict (info)"
        row_note="${row_note:+$row_note; }the image changed during every copy"
    fi
}

# Counts the pages of the copy that hold the new bytes, the old bytes or something else, and the
# temporary files left; lists the first few others in the note.
compare_pages() {  # CORPUS DIR
    local corpus=$1 dir=$2 counts path shown=()
    if [[ -d $corpus ]]; then page_sums "$corpus" > "$dir/copy.sums"; else : > "$dir/copy.sums"; fi
    counts=$(awk -v others="$dir/others" '
        FILENAME == ARGV[1] { new[$2] = $1; next }
        FILENAME == ARGV[2] { old[$2] = $1; next }
        { got[$2] = $1 }
        END {
            n = o = x = 0
            for (p in old) {
                if (!(p in got)) { x++; print p, "missing" > others }
                else if (got[p] == new[p]) n++
                else if (got[p] == old[p]) o++
                else { x++; print p, "torn" > others }
            }
            print n, o, x
        }' "$scratch/new.sums" "$scratch/old.sums" "$dir/copy.sums")
    read -r row_new row_old row_other <<< "$counts"
    row_left=$({ find "$corpus" -name '.*.vlm-????????????' 2> /dev/null || true; } | wc -l)
    if ((row_other > 0)); then
        while read -r path kind; do
            if [[ $kind == torn ]]; then
                shown+=("${path#./} ($(stat -c %s "$corpus/$path") of $(stat -c %s \
                    "$scratch/original/$path") bytes)")
            else
                shown+=("${path#./} (missing)")
            fi
        done < <(sort "$dir/others" | head -n 3)
        local joined
        joined=$(printf '%s, ' "${shown[@]}")
        row_note="${row_note:+$row_note; }other: ${joined%, }"
    fi
}

# ---- the table ----

rows=()
notes=()
failed=0

add_row() {  # FS RUN
    rows+=("$(printf '%-22s %-20s %5s %5s %6s %10s  %s' "$(label "$1")" "$(run_label "$2")" \
        "$row_new" "$row_old" "$row_other" "$row_left" "$row_verdict")")
    [[ -z $row_note ]] || notes+=("$(label "$1") / $(run_label "$2"): $row_note")
    [[ $row_verdict != FAIL ]] || failed=1
    echo "  $(run_label "$2"): $row_new new, $row_old old, $row_other other," \
         "$row_left left over: $row_verdict" >&2
}

print_table() {
    local row note
    echo
    echo "Pages after a power cut ($page_count pages; copy $( ((delay)) && echo "$delay s after" ||
        echo "right after") vlm ended)"
    printf '%-22s %-20s %5s %5s %6s %10s  %s\n' "file system" run new old other leftovers verdict
    for row in "${rows[@]}"; do echo "$row"; done
    for note in "${notes[@]}"; do echo "  $note"; done
}

main() {
    local fs run why runs=(default ahead)
    check_machine
    find_tools
    ((stop_rows)) && runs+=(stopped stopped-ahead)
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-powercut-XXXXXX")
    make_expected
    echo "vlm $vlm; $page_count pages, $total_bytes bytes; scratch $scratch" >&2
    for fs in ${fs_list//,/ }; do
        why=$(missing_for "$fs")
        if [[ -n $why ]]; then
            echo "$(label "$fs"): skipped, $why" >&2
            rows+=("$(printf '%-22s %-20s %5s %5s %6s %10s  %s' "$(label "$fs")" - - - - - \
                "skipped ($why)")")
            continue
        fi
        echo "$(label "$fs"):" >&2
        for run in "${runs[@]}"; do
            check_case "$fs" "$run"
            add_row "$fs" "$run"
        done
    done
    print_table
    return "$failed"
}

main
