#!/usr/bin/env bash
# Builds Velmora and starts the window in the current directory (where vlm.cfg is looked up).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"${VELMORA_JOBS:-$(nproc)}" --target velmora vlm
exec "$root/build/src/ui/velmora" "$@"
