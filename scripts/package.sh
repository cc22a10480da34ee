#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from debian/: vlm_2.8.2_<arch>.deb (the
# command line, no Qt), velmora_2.8.2_<arch>.deb (the window, depends on vlm) and their
# -dbgsym packages with the debug symbols, in build-deb/ (or --out DIR), ready for
# `sudo apt install ./build-deb/vlm_2.8.2_<arch>.deb ./build-deb/velmora_2.8.2_<arch>.deb`.
# The build runs on a copy of the source tree, so the tree itself stays clean.
# Usage: scripts/package.sh [--out DIR] [--no-ui]
#   --no-ui   vlm alone (build profile pkg.velmora.noui): needs no Qt to build
# VELMORA_JOBS caps the parallel jobs (default: all cores); VELMORA_SKIP_DEPS=1 skips deps.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build-deb
profiles=()
needs=(build package)
while (($#)); do
    case $1 in
        --out) out=${2:?--out needs a folder}; shift 2 ;;
        --no-ui) profiles=(-Ppkg.velmora.noui); needs=(cli package); shift ;;
        *) echo "package.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
[[ ${VELMORA_SKIP_DEPS:-} == 1 ]] || "$root/scripts/deps.sh" "${needs[@]}"

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$out/work
rm -rf "$work"
mkdir -p "$work/velmora-$version"
# The source tree without its build folders and version control.
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . |
    tar -C "$work/velmora-$version" -xf -

export DEB_BUILD_OPTIONS="parallel=${VELMORA_JOBS:-$(nproc)}"
(cd "$work/velmora-$version" && dpkg-buildpackage -b -us -uc "${profiles[@]}") \
    >"$out/build.log" 2>&1 || {
    tail -n 60 "$out/build.log"
    echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
rm -rf "$work"
echo "Built in $out:"
(cd "$out" && ls -1 ./*.deb)
