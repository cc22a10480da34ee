#!/usr/bin/env bash
# Builds Velmora and starts the window in the current directory, the one this script is run
# from (where vlm.cfg is looked up); the arguments go to velmora (a folder to open instead,
# --help, --version). Without a display it says so and ends with 1 before it builds anything. Installs only what
# building needs: a build folder it configures first leaves the tests out (scripts/test.sh
# turns them on again); one configured before keeps its setting.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The window needs a display: without one Qt would abort after the build. --help and --version
# answer without it, and so does a platform of Qt's that needs none (QT_QPA_PLATFORM=offscreen).
needs_display=1
for arg in "$@"; do
    [[ $arg == -- ]] && break
    case $arg in -h | --help | -V | --version) needs_display=0 ;; esac
done
if ((needs_display)) && [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set), so the window cannot" \
        "open: start it in a desktop session, or do the same job with vlm, the command line" \
        "($root/scripts/install.sh installs it; README.md, \"The command line\")" >&2
    exit 1
fi

"$root/scripts/deps.sh" build
tests=()
[[ -f $root/build/CMakeCache.txt ]] || tests=(-DVELMORA_BUILD_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build "$root/build" -j"${VELMORA_JOBS:-$(nproc)}" --target velmora vlm
exec "$root/build/src/ui/velmora" "$@"
