#!/usr/bin/env bash
# Builds Velmora with its tests and runs them all through CTest. VELMORA_JOBS caps the parallel
# jobs of the build and the tests (default: all cores); VELMORA_CTEST_EXCLUDE, a regular
# expression as for ctest -E, leaves out the tests it matches (default: none).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON ${VELMORA_CMAKE_ARGS:-}
cmake --build "$build" -j"${VELMORA_JOBS:-$(nproc)}"
cd "$build"
exclude=()
[[ -z ${VELMORA_CTEST_EXCLUDE:-} ]] || exclude=(-E "$VELMORA_CTEST_EXCLUDE")
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${VELMORA_JOBS:-$(nproc)}" --timeout 600 \
    "${exclude[@]}"
