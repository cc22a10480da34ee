#!/usr/bin/env bash
# The window under a real window manager, whose frame and placing only a window system shows:
# Xvfb with a screen of 1600 x 900 pixels and openbox. At scale 2 the window fits the screen with
# openbox's frame and scrolls to every control; at scale 1 it is the classic fixed window.
# Usage: small_screen_test.sh TEST_UI_SMALL_SCREEN. Ends with 77 (skipped) without Xvfb or
# openbox; scripts/deps.sh installs both.
set -uo pipefail
test_binary=${1:?test_ui_small_screen}
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb.XXXXXX")
xvfb=
openbox_pid=
cleanup() {
    [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
    [[ -s $scratch/display ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s $scratch/display ]]; then
    echo "FAIL: Xvfb did not start: $(cat "$scratch/xvfb.log")"
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
# The window manager, running before any window of the test's opens, as on a desktop: openbox
# runs its start-up command once it manages the screen.
openbox --sm-disable --startup "touch $scratch/wm-ready" >"$scratch/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 600); do
    [[ -e $scratch/wm-ready ]] && break
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -e $scratch/wm-ready ]]; then
    echo "FAIL: openbox did not start: $(cat "$scratch/openbox.log")"
    exit 1
fi

failures=0
# <scale> <test function>: the function passes, and is not skipped.
run() {
    local out="$scratch/out-$1"
    (cd "$scratch" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$1 \
        XDG_CONFIG_HOME=/nonexistent/velmora-test-config "$test_binary" "$2" >"$out" 2>&1)
    local status=$?
    if [[ $status != 0 ]] || ! grep -q "^Totals: 3 passed, 0 failed, 0 skipped" "$out"; then
        echo "FAIL: scale $1, $2 (status $status):"
        cat "$out"
        failures=$((failures + 1))
    else
        echo "ok: scale $1, $2"
    fi
}
run 2 tooSmallAScreenTakesTheRoomThereIsAndScrolls
run 1 classicWindowWhereItFits
exit $((failures > 0))
