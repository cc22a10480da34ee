#!/usr/bin/env bash
# Builds the Debian package velmora_2.8.2_<arch>.deb in the current directory, ready for
# `sudo apt install ./velmora_2.8.2_<arch>.deb`.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build-release}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
deb=$(ls "$build"/package/velmora_*.deb)
cp "$deb" .
echo "Built ./$(basename "$deb")"
