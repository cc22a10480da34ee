#!/usr/bin/env bash
# Installs the Debian 12 packages that Velmora needs, when any is missing, for one or more
# purposes: cli (compile vlm), build (compile velmora and vlm: cli and Qt), package (the tools
# that make the .deb files), test (everything the tests use: build and package, GoogleTest,
# Google Benchmark, clang for the fuzzers, Xvfb, the validators of the desktop files and manual
# pages, lintian). Usage: scripts/deps.sh [cli|build|package|test]...; without one, test.
set -euo pipefail

cli=(build-essential cmake pkg-config gzip)
# With Qt's Croatian translation, which the window loads for Qt's own texts.
ui=(qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n)
package=(dpkg-dev debhelper)
# openbox: the window manager under Xvfb for the window's test on a small screen.
test=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      xvfb xauth openbox desktop-file-utils appstream groff-base man-db file lintian)

packages=()
(($#)) || set -- test
for purpose in "$@"; do
    case $purpose in
        cli) packages+=("${cli[@]}") ;;
        build) packages+=("${cli[@]}" "${ui[@]}") ;;
        package) packages+=("${package[@]}") ;;
        test) packages+=("${cli[@]}" "${ui[@]}" "${package[@]}" "${test[@]}") ;;
        *) echo "deps.sh: unknown purpose '$purpose' (cli, build, package or test)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
