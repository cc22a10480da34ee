#!/usr/bin/env bash
# Builds Velmora and installs it under a prefix (default /usr/local): velmora and vlm, the menu
# entry, the icons, the AppStream data and the manual pages. Installs only the Debian packages
# that building needs (scripts/deps.sh build), none of the tests'. The list of installed files
# stays in PREFIX/share/velmora/install_manifest.txt, for scripts/uninstall.sh.
# Usage: scripts/install.sh [PREFIX]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build-release}
prefix=${1:-/usr/local}
"$root/scripts/deps.sh" build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${VELMORA_JOBS:-$(nproc)}"

as_owner=()
if [[ $(id -u) -ne 0 ]]; then
    probe=$prefix
    while [[ ! -e $probe ]]; do probe=$(dirname "$probe"); done
    [[ -w $probe ]] || as_owner=(sudo)
fi
"${as_owner[@]}" cmake --install "$build" --prefix "$prefix"
"${as_owner[@]}" install -D -m 0644 "$build/install_manifest.txt" \
    "$prefix/share/velmora/install_manifest.txt"

# Let the desktop find the new menu entry and icon at once (the next login would anyway).
if command -v update-desktop-database >/dev/null && [[ -d $prefix/share/applications ]]; then
    "${as_owner[@]}" update-desktop-database -q "$prefix/share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [[ -f $prefix/share/icons/hicolor/index.theme ]]; then
    "${as_owner[@]}" gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
fi
echo "Installed under $prefix: start the window with velmora, the command line with vlm"
echo "scripts/uninstall.sh $prefix removes it again"
