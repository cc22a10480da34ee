#!/usr/bin/env bash
# Renders the committed PNG icons from the two drawings (run after changing an SVG; the build
# itself needs no converter). 16 and 32 pixels come from the bolder small drawing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
    src=$here/velmora.svg
    if ((size <= 32)); then src=$here/velmora-small.svg; fi
    rsvg-convert -w "$size" -h "$size" "$src" -o "$here/velmora-$size.png"
done
