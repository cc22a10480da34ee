#!/usr/bin/env bash
# The built velmora on the terminal: --help and --version answer on standard output and end
# with 0 without a display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM); a folder that
# cannot be opened or an unknown option ends with 2 and a Croatian message, before any window.
# Usage: command_line_test.sh VELMORA VLM
set -uo pipefail
velmora=${1:?velmora}
vlm=${2:?vlm}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-cmdline.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# <expected status> <environment: display or offscreen> <args...>: runs velmora in scratch.
run() {
    local expected=$1 how=$2
    shift 2
    local status=0
    if [[ $how == display ]]; then
        (cd "$scratch" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY= "$velmora" "$@" \
            </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
    else
        (cd "$scratch" && QT_QPA_PLATFORM=offscreen "$velmora" "$@" \
            </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
    fi
    [[ $status == "$expected" ]] ||
        fail "velmora $* ended with $status, not $expected: $(cat "$scratch/out" "$scratch/err")"
}

for option in --help -h; do
    run 0 display "$option"
    grep -q '^Upotreba: velmora \[MAPA\]$' "$scratch/out" || fail "$option: no usage line"
    grep -qF 'Č č Ć ć Đ đ Š š Ž ž' "$scratch/out" || fail "$option: no Croatian letters"
    [[ ! -s $scratch/err ]] || fail "$option wrote to standard error: $(cat "$scratch/err")"
done
for option in --version -V; do
    run 0 display "$option"
    [[ $(cat "$scratch/out") == "$(cd "$scratch" && "$vlm" --version)" ]] ||
        fail "velmora $option printed '$(cat "$scratch/out")', not what vlm --version prints"
    [[ ! -s $scratch/err ]] || fail "$option wrote to standard error: $(cat "$scratch/err")"
done
# Qt's own options next to --help are no error.
run 0 display -platform offscreen --help

touch "$scratch/stranica.htm"
while IFS='|' read -r args message; do
    read -ra words <<<"$args"
    run 2 offscreen "${words[@]}"
    grep -qF -- "$message" "$scratch/err" || fail "velmora $args: no '$message' in: $(cat "$scratch/err")"
    [[ ! -s $scratch/out ]] || fail "velmora $args wrote to standard output"
done <<'CASES'
nema-te-mape|velmora: mapa 'nema-te-mape' ne postoji.
stranica.htm|velmora: 'stranica.htm' nije mapa.
--mapa .|velmora: nepoznata opcija '--mapa'. Upute: velmora --help
. ..|velmora: zadano je više od jedne mape ('.', '..').
CASES

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
