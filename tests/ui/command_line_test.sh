#!/usr/bin/env bash
# The built velmora on the terminal: --help and --version answer on standard output and end
# with 0 without a display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM); a folder that
# cannot be opened (without a display too) or an unknown option ends with 2 and a Croatian
# message, before any window.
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
    # The same line as vlm's, with the program's own name.
    [[ $(cat "$scratch/out") == "$(cd "$scratch" && "$vlm" --version | sed 's/^vlm /velmora /')" ]] ||
        fail "velmora $option printed '$(cat "$scratch/out")', not what vlm --version prints for it"
    [[ ! -s $scratch/err ]] || fail "$option wrote to standard error: $(cat "$scratch/err")"
done
# Qt's own options next to --help are no error.
run 0 display -platform offscreen --help

touch "$scratch/stranica.htm"
# <how>|<args>|<message>: a folder that cannot be opened is refused before Qt starts, so without
# a display too; an unknown option may be Qt's, so Qt reads the command line first.
while IFS='|' read -r how args message; do
    read -ra words <<<"$args"
    run 2 "$how" "${words[@]}"
    grep -qF -- "$message" "$scratch/err" || fail "velmora $args: no '$message' in: $(cat "$scratch/err")"
    [[ ! -s $scratch/out ]] || fail "velmora $args wrote to standard output"
done <<'CASES'
display|nema-te-mape|velmora: mapa 'nema-te-mape' ne postoji.
display|stranica.htm|velmora: 'stranica.htm' nije mapa.
display|. ..|velmora: zadano je više od jedne mape ('.', '..').
offscreen|-platform offscreen nema-te-mape|velmora: mapa 'nema-te-mape' ne postoji.
offscreen|--mapa .|velmora: nepoznata opcija '--mapa'. Upute: velmora --help
CASES

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
