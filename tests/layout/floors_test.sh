#!/usr/bin/env bash
# The floors of src/: each folder includes only its own headers and those of the floors below
# it; system calls stay in fs (and the faces), Qt in ui; inside src/run, its stages keep to their
# own order. Prints every include that breaks the rule and fails when there is one.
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
# The system's status of a file, which fs turns into values of its own (FileIdentity, FileStatus).
system_status='\bstruct stat\b|\.st_(size|nlink|mode|dev|ino|uid|gid|[amc]tim)\b'

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}
# Each line of the file that matches the pattern breaks the rule given.
forbid() {
    local pattern=$1 file=$2 rule=$3 line
    while IFS= read -r line; do
        fault "${file#"$src"/}: $line ($rule)"
    done < <(grep -E "$pattern" "$file" || true)
}
sources_of() { find "$1" -name '*.cpp' -print0 -o -name '*.h' -print0; }

for floor in "${!allowed[@]}"; do
    [[ -d $src/$floor ]] || { fault "missing floor: src/$floor"; continue; }
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            included=${line#*\"}
            included=${included%%/*}
            [[ " ${allowed[$floor]} " == *" $included "* ]] ||
                fault "${file#"$src"/}: $line (src/$floor may not include src/$included)"
        done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
        if [[ $floor != fs && $floor != cli && $floor != ui ]]; then
            forbid "$system_headers" "$file" "system calls belong in src/fs"
            forbid "$system_status" "$file" "the system's file status stays in src/fs"
        fi
        [[ $floor == ui ]] || forbid '^#include <Q' "$file" "Qt belongs in src/ui"
    done < <(sources_of "$src/$floor")
done
for dir in "$src"/*/; do
    floor=$(basename "$dir")
    [[ -n ${allowed[$floor]+set} ]] || fault "src/$floor is on no floor"
done

# Inside src/run, its stages: each folder includes from run only its own headers, those of the
# stages it builds on, and the run's edge (the top-level headers of what every stage shares, which
# include no stage themselves); the top-level files (the controller, the start-up, the listing,
# the walk of --detect) may include any stage. Only the report shows or asks through the host.
declare -A run_allowed=(
    [commit]="commit"
    [ahead]="ahead"
    [plan]="plan"
    [report]="report commit"
    [file]="file report commit ahead plan"
    [walk]="walk file report commit ahead plan"
)
run_edge=" run_host.h run_options.h run_result.h run_tuning.h byte_count.h walker_texts.h"
run_edge+=" piece_conversion.h table_check.h own_table.h "
showing='\b(host_?|host\(\))(\.|->)(AppendLog|ShowMessage|ShowMessageAbout|AskYesNoCancel|'
showing+='ShowPageKept|ShowFileCount|ShowByteCount|ShowCurrentFile|ShowFolderProgress|ShowProgressNow|PumpEvents)\('
for dir in "$src"/run/*/; do
    stage=$(basename "$dir")
    [[ -n ${run_allowed[$stage]+set} ]] || fault "src/run/$stage is no stage of the run"
done
for stage in "${!run_allowed[@]}"; do
    [[ -d $src/run/$stage ]] || { fault "missing stage: src/run/$stage"; continue; }
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            included=${line#*\"run/}
            included=${included%\"*}
            if [[ $included == */* ]]; then
                below=${included%%/*}
                [[ " ${run_allowed[$stage]} " == *" $below "* ]] ||
                    fault "${file#"$src"/}: $line (src/run/$stage may not include src/run/$below)"
            else
                [[ $run_edge == *" $included "* ]] ||
                    fault "${file#"$src"/}: $line (src/run/$stage includes only the run's edge)"
            fi
        done < <(grep -E '^#include "run/' "$file" || true)
        [[ $stage == report ]] || forbid "$showing" "$file" "only src/run/report shows or asks"
    done < <(sources_of "$src/run/$stage")
done
for header in $run_edge; do
    [[ -f $src/run/$header ]] || { fault "missing edge header: src/run/$header"; continue; }
    forbid '^#include "run/[a-z_]+/' "$src/run/$header" "the run's edge includes no stage"
done

if ((faults > 0)); then
    echo "$faults lines break the floors"
    exit 1
fi
echo "every include keeps to the floors"
