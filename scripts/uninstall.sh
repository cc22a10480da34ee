#!/usr/bin/env bash
# Removes what scripts/install.sh installed under a prefix (default /usr/local): exactly the
# files of its list PREFIX/share/velmora/install_manifest.txt, then the folders that this left
# empty. With --packages it removes the Debian packages velmora and vlm instead
# (apt-get remove), when they are installed.
# It leaves the Debian packages that building needed (compiler, CMake, Qt's development files):
# other programs may use them, and nothing records which of them scripts/deps.sh installed;
# the list is at the top of scripts/deps.sh, for `sudo apt-get remove` by hand.
# Usage: scripts/uninstall.sh [PREFIX] | scripts/uninstall.sh --packages
set -euo pipefail

as_root() {
    if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi
}

if [[ ${1:-} == --packages ]]; then
    installed=()
    for package in velmora vlm velmora-dbgsym vlm-dbgsym; do
        if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            installed+=("$package")
        fi
    done
    if ((${#installed[@]} == 0)); then
        echo "Neither velmora nor vlm is installed as a Debian package"
        exit 0
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y "${installed[@]}"
    echo "Removed: ${installed[*]}"
    exit 0
fi

prefix=${1:-/usr/local}
prefix=${prefix%/}
manifest=$prefix/share/velmora/install_manifest.txt
if [[ ! -f $manifest ]]; then
    echo "uninstall.sh: $manifest is missing: scripts/install.sh installed nothing under $prefix" >&2
    exit 1
fi

as_owner=()
if [[ $(id -u) -ne 0 && ! -w $prefix ]]; then as_owner=(sudo); fi

removed=0
folders=()
# cmake writes the list without a newline after its last line.
while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    # Only files under the prefix, as install.sh put them there.
    [[ $file == "$prefix"/* ]] || { echo "uninstall.sh: skipped, not under $prefix: $file" >&2; continue; }
    if [[ -e $file || -L $file ]]; then
        "${as_owner[@]}" rm -f -- "$file"
        removed=$((removed + 1))
    fi
    folders+=("$(dirname "$file")")
done <"$manifest"
"${as_owner[@]}" rm -f -- "$manifest"
folders+=("$prefix/share/velmora")

# The folders left empty, deepest first, up to (not including) the prefix.
while IFS= read -r folder; do
    while [[ $folder == "$prefix"/* && -d $folder ]] && "${as_owner[@]}" rmdir -- "$folder" 2>/dev/null; do
        folder=$(dirname "$folder")
    done
done < <(printf '%s\n' "${folders[@]}" | sort -u | awk '{print length, $0}' | sort -rn | cut -d' ' -f2-)

# The desktop's caches, where there are any, forget the menu entry and the icon.
if command -v update-desktop-database >/dev/null && [[ -f $prefix/share/applications/mimeinfo.cache ]]; then
    "${as_owner[@]}" update-desktop-database -q "$prefix/share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [[ -f $prefix/share/icons/hicolor/index.theme ]]; then
    "${as_owner[@]}" gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
fi
echo "Removed $removed files of Velmora from $prefix"
echo "The packages that building needed stay (see scripts/deps.sh); remove them by hand if you like"
