#!/usr/bin/env bash
# The floors of src/: each folder includes only its own headers and those of the floors below
# it; system calls stay in fs (and the faces), Qt in ui. Prints every include that breaks the
# rule and fails when there is one.
set -euo pipefail
src=${1:?usage: floors_test.sh SRC_DIR}

# The folders each floor may include from, itself among them.
declare -A allowed=(
    [base]="base"
    [fs]="base fs"
    [tables]="base fs tables"
    [text]="base tables text"
    [log]="base fs tables text log"
    [run]="base fs tables text log run"
    [cli]="base fs tables text log run cli"
    [ui]="base fs tables text log run ui"
)
# Headers of the system's calls, which only fs and the faces use.
system_headers='^#include <(unistd|fcntl|dirent|poll|signal|sys/[a-z_]+|linux/[a-z_0-9]+)\.h>'

faults=0
for floor in "${!allowed[@]}"; do
    [[ -d $src/$floor ]] || { echo "missing floor: src/$floor"; faults=$((faults + 1)); continue; }
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            included=${line#*\"}
            included=${included%%/*}
            if [[ " ${allowed[$floor]} " != *" $included "* ]]; then
                echo "${file#"$src"/}: $line (src/$floor may not include src/$included)"
                faults=$((faults + 1))
            fi
        done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
        if [[ $floor != fs && $floor != cli && $floor != ui ]]; then
            while IFS= read -r line; do
                echo "${file#"$src"/}: $line (system calls belong in src/fs)"
                faults=$((faults + 1))
            done < <(grep -E "$system_headers" "$file" || true)
        fi
        if [[ $floor != ui ]]; then
            while IFS= read -r line; do
                echo "${file#"$src"/}: $line (Qt belongs in src/ui)"
                faults=$((faults + 1))
            done < <(grep -E '^#include <Q' "$file" || true)
        fi
    done < <(find "$src/$floor" -name '*.cpp' -print0 -o -name '*.h' -print0)
done
for dir in "$src"/*/; do
    floor=$(basename "$dir")
    [[ -n ${allowed[$floor]+set} ]] || { echo "src/$floor is on no floor"; faults=$((faults + 1)); }
done
if ((faults > 0)); then
    echo "$faults includes break the floors"
    exit 1
fi
echo "every include keeps to the floors"
