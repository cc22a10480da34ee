#!/usr/bin/env bash
# Builds the detection benchmark's real set: Croatian files that no one here wrote, none of them
# counted into the detection's model (that was counted from the catalogues installed under
# /usr/share/locale/hr; the set takes other packages' files only) and none from the packages
# held out for judging it (gimp-help-hr, libreoffice-l10n-hr, firefox-esr-l10n-hr,
# thunderbird-l10n-hr, dict-freedict-hrv-eng, hunspell-hr, hyphen-hr, apertium-hbs-eng, nor
# anything made from them). Every file is named in MANIFEST with the package, its version and
# the path it came from.
#
#   bench/real/fetch.sh [--out DIR]        (default /tmp/velmora-real-set)
#
# Needs apt-get (download only: the packages are unpacked into DIR, not installed), msgunfmt
# (gettext) and yelp-build (yelp-tools), which turns the GNOME help's Mallard pages into the HTML
# pages the help browser shows.
#
# Kinds (the first part of each file's name):
#   html   GNOME help pages made into HTML by yelp-build, and the Debian Administrator's Handbook
#   xml    GNOME help pages as Mallard XML, as the packages ship them
#   ui     UI string files: gettext catalogues (msgunfmt of the .mo files), MediaWiki's JSON
#          messages, uBlock Origin's messages.json, CKEditor's and TinyMCE's language files
#          (JavaScript), Roundcube's (PHP)
#   text   plain text: pages of bench/real/web (with their addresses) and the text of help pages
#          with their tags taken off
#   words  word lists: the words of other files of the set, one a line, sorted
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=/tmp/velmora-real-set
while [[ $# -gt 0 ]]; do
    case $1 in
        --out) out=$2; shift ;;
        -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in apt-get dpkg-deb msgunfmt yelp-build python3; do
    command -v "$tool" > /dev/null || { echo "missing $tool (apt-get install gettext yelp-tools)" >&2; exit 2; }
done
packages=(gnome-user-docs baobab debian-handbook mediawiki webext-ublock-origin-firefox ckeditor
          roundcube-core libjs-jquery-ui evince-common gnome-calculator mousepad nautilus-data
          ristretto thunar-data xfce4-panel xfce4-terminal file-roller gedit-common
          rhythmbox-data aisleriot)
rm -rf "$out"
mkdir -p "$out/debs" "$out/x" "$out/set"
(cd "$out/debs" && apt-get download "${packages[@]}" > /dev/null)
for deb in "$out"/debs/*.deb; do
    name=$(basename "$deb" .deb)
    mkdir -p "$out/x/$name"
    dpkg-deb -x "$deb" "$out/x/$name"
done
python3 "$here/make_set.py" "$out/x" "$here/web" "$out/set"
echo "$(wc -l < "$out/set/MANIFEST") files in $out/set" >&2
