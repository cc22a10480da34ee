#!/usr/bin/env bash
# The detection of a page's table side by side with enca and uchardet, on the same pages:
# Croatian text that no one here wrote (the msgstr texts of the Debian translations under
# /usr/share/locale/hr), cut into pages of 30, 80, 200 and 2000 characters at a seeded choice of
# places (each page holding at least one of the ten letters), every page encoded in each table
# (bench/detect_bench.cpp says how the other characters are written). Prints one row per table
# and size: the share of pages each tool got right ("—" where a tool cannot name that table).
# A guess is right when converting the page's letters from it gives the true bytes.
#
#   bench/detect_bench.sh [--install] [--pages N] [--seed S] [--build DIR] [--work DIR]
#
# --install: installs enca and uchardet with apt-get when they are missing (otherwise the
# script says they are missing and ends). --pages: pages per size and table (default 200).
# Ends with 1 when this program misses a page from 200 characters up, or falls behind enca or
# uchardet at any size.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$here/../build-bench
work=/tmp/velmora-detect-bench
pages=200
seed=1250
install=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --install) install=1 ;;
        --pages) pages=$2; shift ;;
        --seed) seed=$2; shift ;;
        --build) build=$2; shift ;;
        --work) work=$2; shift ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
bench=$build/bench/detect_bench
[[ -x $bench ]] || { echo "missing $bench: build with -DVELMORA_BUILD_BENCH=ON" >&2; exit 2; }
command -v msgunfmt > /dev/null || { echo "missing msgunfmt (apt-get install gettext)" >&2; exit 2; }
missing=()
for tool in enca uchardet; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
    if [[ $install == 1 ]]; then
        apt-get install -y "${missing[@]}"
    else
        echo "missing ${missing[*]}: install with apt-get install ${missing[*]}, or give --install" >&2
        exit 2
    fi
fi
catalogues=(/usr/share/locale/hr/LC_MESSAGES/*.mo)
[[ -e ${catalogues[0]} ]] || { echo "no Croatian translations under /usr/share/locale/hr" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work"
for mo in "${catalogues[@]}"; do
    msgunfmt "$mo" 2> /dev/null | "$bench" msgstr
done > "$work/text.txt"
echo "text: ${#catalogues[@]} catalogues, $(wc -m < "$work/text.txt") characters; $pages pages per table and size, seed $seed" >&2
"$bench" pages "$work/text.txt" "$work/pages" --pages "$pages" --seed "$seed"

: > "$work/enca.txt"
: > "$work/uchardet.txt"
for folder in "$work"/pages/*/*/; do
    # Two files or more, so that both tools name each file.
    enca -L hr -i "$folder"*.txt >> "$work/enca.txt" 2> /dev/null || true
    uchardet "$folder"*.txt >> "$work/uchardet.txt" 2> /dev/null || true
done
echo "$(enca --version | head -1); uchardet $(uchardet --version | grep -o '[0-9][0-9.]*' | head -1)" >&2
"$bench" table "$work/pages" "$work/enca.txt" "$work/uchardet.txt"
