#!/usr/bin/env bash
# Builds Velmora and starts the window in the current directory (where vlm.cfg is looked up);
# the arguments go to velmora (a folder to open instead, --help, --version). Installs only what
# building needs: a build folder it configures first leaves the tests out (scripts/test.sh
# turns them on again); one configured before keeps its setting.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh" build
tests=()
[[ -f $root/build/CMakeCache.txt ]] || tests=(-DVELMORA_BUILD_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build "$root/build" -j"${VELMORA_JOBS:-$(nproc)}" --target velmora vlm
exec "$root/build/src/ui/velmora" "$@"
