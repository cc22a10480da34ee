#!/usr/bin/env bash
# scripts/run.sh without a display: one line that says so and what to do, exit 1, and nothing
# built or installed. With a display (X or Wayland), a platform of Qt's that needs none, or
# --help and --version it goes on to the build. cmake and dpkg-query are stand-ins here that
# note their call, so the test builds and installs nothing.
set -uo pipefail
source=${1:?usage: run_script_test.sh SOURCE_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-run-script.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }

mkdir "$work/bin"
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
exit 3
STUB
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "dpkg-query $*" >>"$CALLS"
printf 'install ok installed'
STUB
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"

# run <expected exit> <env assignments...> -- <arguments of run.sh...>
run() {
    local expected=$1
    shift
    local env=()
    while [[ $1 != -- ]]; do env+=("$1"); shift; done
    shift
    : >"$work/calls"
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        PATH="$work/bin:$PATH" CALLS="$work/calls" "${env[@]}" \
        bash "$source/scripts/run.sh" "$@" >"$work/out" 2>"$work/err" </dev/null)
    status=$?
    [[ $status == "$expected" ]] ||
        fail "${env[*]} run.sh $*: exit $status, not $expected: $(cat "$work/err")"
}

for display in "" "DISPLAY=" "WAYLAND_DISPLAY=" "DISPLAY= WAYLAND_DISPLAY="; do
    # shellcheck disable=SC2086
    run 1 $display -- 
    [[ ! -s $work/calls ]] || fail "[$display] without a display run.sh went on: $(cat "$work/calls")"
    [[ $(wc -l <"$work/err") == 1 ]] || fail "[$display] not one line: $(cat "$work/err")"
    grep -q '^run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set)' "$work/err" ||
        fail "[$display] the line does not say there is no display: $(cat "$work/err")"
    grep -q 'desktop session' "$work/err" && grep -q 'vlm, the command line' "$work/err" ||
        fail "[$display] the line does not say what to do: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "[$display] wrote to standard output: $(cat "$work/out")"
done
run 1 DISPLAY= -- "$work"
[[ ! -s $work/calls ]] || fail "a folder to open needs the display too"

# With a display, Qt's platform without one, or an answer without a window: on to the build
# (the stand-in cmake ends it with 3).
for setting in DISPLAY=:99 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=offscreen; do
    run 3 "$setting" --
    grep -q '^cmake ' "$work/calls" || fail "$setting: run.sh did not go on to the build"
done
for option in --help -h --version -V; do
    run 3 DISPLAY= -- "$option"
    grep -q '^cmake ' "$work/calls" || fail "$option without a display: run.sh did not go on"
done

if ((faults > 0)); then
    echo "$faults faults"
    exit 1
fi
echo "run.sh says what it needs"
