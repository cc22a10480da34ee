#!/usr/bin/env bash
# scripts/demo-site.sh: the demo site of the README's examples and the screenshots, with every
# file they name, in the tables they expect; made afresh by a second run; a folder of that name
# that is no demo site is left alone.
set -uo pipefail
source=${1:?usage: demo_site_test.sh SOURCE_DIR VLM}
vlm=$(realpath "${2:?usage: demo_site_test.sh SOURCE_DIR VLM}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-demo-site.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }

bash "$source/scripts/demo-site.sh" "$work/demo" >/dev/null || fail "demo-site.sh exited with $?"
web=$work/demo/web
for file in index.htm cjenik.htm galerija.htm kontakt.htm o-nama.htm stranica.htm stara.txt \
    c.txt zadnji-rad arhiva/b.htm slike/c.htm stranice/a.htm stranice/b.htm stranice/c.htm \
    stranice/d.htm stranice/f.txt stranice/poruke.htm stranice/upute/o-programu.htm; do
    [[ -f $web/$file ]] || fail "no $file"
done
# The tables the examples expect, as vlm tells them.
expect_table() { # <file> <start of the detection>
    local got
    got=$(cd "$web" && "$vlm" --detect "$1" </dev/null)
    [[ $got == "$web/$1: $2"* ]] || fail "$1: $got"
}
expect_table index.htm "Windows CP-1250 ("
expect_table stranice/a.htm "Windows CP-1250 ("
expect_table stranice/b.htm "Windows CP-1250 ili ISO 8859-2 (isti bajtovi"
expect_table stranice/c.htm "UTF-8 ("
expect_table stranice/d.htm "bez slova"
expect_table stranice/f.txt "MS DOS CP-852 ("
expect_table stara.txt "MS DOS CP-852 ("
# find -newer: every page of stranice is newer than the stamp.
newer=$(cd "$web" && find stranice -name '*.htm' -newer zadnji-rad | wc -l)
all=$(cd "$web" && find stranice -name '*.htm' | wc -l)
[[ $newer == "$all" && $all -gt 0 ]] || fail "find -newer zadnji-rad gives $newer of $all pages"

# A second run starts afresh, in the same folder web: a shell in it is in the new site.
echo changed >"$web/index.htm"
touch "$web/nova.htm"
(cd "$web" && bash "$source/scripts/demo-site.sh" "$work/demo" >/dev/null &&
    [[ -f index.htm && -d stranice ]]) || fail "the second run, from web, did not leave it the site"
[[ ! -e $web/nova.htm ]] || fail "the second run kept a file of the first site"
[[ $(cat "$web/index.htm") != changed ]] || fail "the second run kept a changed page"

# A web folder of one's own is never removed.
mkdir -p "$work/mine/web"
echo mine >"$work/mine/web/a.htm"
if bash "$source/scripts/demo-site.sh" "$work/mine" >/dev/null 2>&1; then
    fail "demo-site.sh took a folder that is no demo site"
fi
[[ $(cat "$work/mine/web/a.htm") == mine ]] || fail "a folder that is no demo site was changed"

if ((faults > 0)); then
    echo "$faults faults"
    exit 1
fi
echo "the demo site holds what the examples name"
