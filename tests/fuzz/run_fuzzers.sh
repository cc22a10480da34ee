#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (VELMORA_FUZZ_SECONDS each, 15 by default).
# Builds them first in build-fuzz with clang. New inputs go to a scratch folder, never into the
# committed seed corpus; an input that makes a target fail is copied into
# tests/fuzz/corpus/<target>/, so that the replay tests of every build keep failing on it until
# it is fixed, and the script exits 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${VELMORA_FUZZ_SECONDS:-15}
targets=(fuzz_table_file fuzz_convert_text fuzz_strip_tags fuzz_split_pieces)
cxx=${VELMORA_FUZZ_CXX:-clang++}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Without a clang that links libFuzzer there is nothing to run; the corpus replay tests of the
# ordinary builds still cover the seeds.
if ! command -v "$cxx" >/dev/null 2>&1 ||
    ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$cxx" -x c++ -fsanitize=fuzzer - -o "$scratch/probe" >/dev/null 2>&1; then
    echo "fuzzing skipped: no $cxx with libFuzzer"
    exit 0
fi

CXX=$cxx cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

failed=0
for target in "${targets[@]}"; do
    corpus="$root/tests/fuzz/corpus/$target"
    work="$scratch/$target"
    mkdir -p "$work/new" "$work/artifacts"
    echo "== $target: ${seconds}s =="
    # -max_len: the split target reaches texts of 16000 characters and more through its runs.
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        TMPDIR="$work" \
        "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/new" "$corpus" >"$work/log" 2>&1; then
        failed=1
        tail -n 40 "$work/log"
    else
        grep -E '^(Done|stat::number_of_executed_units)' "$work/log" || true
    fi
    for artifact in "$work/artifacts/"*; do
        [ -f "$artifact" ] || continue
        name="$(basename "$artifact")"
        cp "$artifact" "$corpus/$name"
        echo "$target: failing input kept as tests/fuzz/corpus/$target/$name"
        failed=1
    done
done
exit "$failed"
