#!/usr/bin/env bash
# Installs the build into a staging prefix with `cmake --install` and checks what a user gets:
# every file in its place, the installed programs running on their own, the desktop entry, the
# AppStream data and the manual pages valid, and every vlm option documented with examples.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tool desktop-file-validate
need_tool appstreamcli
need_tool groff
need_tool file

prefix=$scratch/usr
if ! cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "cmake --install failed"
    finish
fi

# --- every file in its usual place -------------------------------------------------------------
mapfile -t expected < <(installed_files)
for path in "${expected[@]}"; do
    [[ -f $prefix/$path ]] || fail "not installed: $path"
done
# Nothing else: a build without the window installs no menu entry, AppStream data nor icons.
unexpected=$(cd "$prefix" && find . -type f -printf '%P\n' | sort |
    comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z $unexpected ]] || fail "installed besides the expected files: $unexpected"

for size in "${icon_sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ -f $png ]] || continue
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
        fail "$png is not a $size x $size PNG: $(file -b "$png")"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
if [[ -f $svg ]]; then
    file -b "$svg" | grep -q "SVG" || fail "$svg is not an SVG: $(file -b "$svg")"
fi

# --- the installed programs run without the build tree ---------------------------------------
programs=(vlm)
[[ $with_ui == 1 ]] && programs+=(velmora)
for program in "${programs[@]}"; do
    binary=$prefix/bin/$program
    [[ -x $binary ]] || {
        fail "$program is not executable"
        continue
    }
    missing=$(ldd "$binary" | grep "not found" || true)
    [[ -z $missing ]] || fail "$program misses libraries: $missing"
    if readelf -d "$binary" | grep -E "R(UN)?PATH" | grep -qF "$build_dir"; then
        fail "$program still looks for libraries in the build tree"
    fi
done

work=$scratch/work
mkdir -p "$work"
vlm=$prefix/bin/vlm

version=$(cd "$work" && "$vlm" --version </dev/null) || fail "vlm --version exited with $?"
[[ $version == "$vlm_version_text" ]] || fail "vlm --version printed '$version'"

# One real run of the installed vlm: a page in Windows-1250 becomes ISO 8859-2 with its
# declaration (š is 0x9A in the one and 0xB9 in the other; Č is 0xC8 in both).
site=$work/site
mkdir -p "$site"
printf '<meta charset=windows-1250>\r\n\x9a\xc8\r\n' >"$site/a.htm"
if (cd "$work" && "$vlm" -C "$site" </dev/null >"$scratch/run.out" 2>&1); then
    printf '<meta charset=ISO-8859-2>\r\n\xb9\xc8\r\n' | cmp -s - "$site/a.htm" ||
        fail "the installed vlm did not convert the page: $(od -c "$site/a.htm")"
else
    fail "the installed vlm failed on a plain run: $(cat "$scratch/run.out")"
fi

# Every option of the command line, in the help text and in the manual page.
options=(-C --dir -f --from -t --to --no-letters -s --search -r --replace --no-search
         -c --case-sensitive --strip-tags -R --recursive -m --mask --read-only --here-only
         --log --list-tables --detect -h --help -V --version)

help=$(cd "$work" && "$vlm" --help </dev/null) || fail "vlm --help exited with $?"
for option in "${options[@]}"; do
    grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<<"$help" ||
        fail "vlm --help does not name $option"
done
# Examples of the common jobs: a site to ISO 8859-2, DOS 852 texts, stripping tags.
examples=$(grep -E '^[[:space:]]+vlm ' <<<"$help" || true)
grep -qiE -- '-t (iso-8859-2|latin2|"ISO 8859-2")|-R' <<<"$examples" ||
    fail "vlm --help has no example for a site to ISO 8859-2"
grep -qiE -- '-f (cp852|dos)' <<<"$examples" || fail "vlm --help has no example for DOS 852 texts"
grep -qE -- '--strip-tags' <<<"$examples" || fail "vlm --help has no example for stripping tags"

# --- desktop entry --------------------------------------------------------------------------
desktop=$prefix/share/applications/$app_id.desktop
if [[ -f $desktop ]]; then
    status=0
    out=$(desktop-file-validate "$desktop" 2>&1) || status=$?
    [[ $status == 0 && -z $out ]] || fail "desktop-file-validate ($status): $out"
    entry() { sed -n "s/^$1=//p" "$desktop"; }
    # The window opens in a folder given to the entry (dropped on it, or from a file manager).
    [[ $(entry Exec) == "velmora %f" ]] || fail "Exec is '$(entry Exec)'"
    [[ $(entry Icon) == "$app_id" ]] || fail "Icon is '$(entry Icon)'"
    [[ ";$(entry Categories)" == *";Utility;"* ]] || fail "Categories lack Utility"
    [[ -n $(entry 'Name\[hr\]') ]] || fail "no Croatian Name"
    [[ -n $(entry 'Comment\[hr\]') ]] || fail "no Croatian Comment"
    exec_program=$(entry Exec)
    if [[ $with_ui == 1 && ! -x $prefix/bin/${exec_program%% *} ]]; then
        fail "Exec names no installed program"
    fi
fi

# --- AppStream: the metainfo alone, then the installed tree with its desktop entry and icons -
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net --no-color "$metainfo" >"$scratch/as.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$scratch/as.log")"
    appstreamcli validate-tree --no-net --no-color "$scratch" >"$scratch/tree.log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$scratch/tree.log")"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    grep -q 'xml:lang="hr"' "$metainfo" || fail "the metainfo has no Croatian text"
    # An address must lead somewhere: none under a name kept for examples and tests, which
    # appstreamcli validate (with the network) fails on.
    if grep -qE '<url[^>]*>[a-z]+://([^/<]*\.)?(example|invalid|test|localhost|example\.(com|org|net))([:/<]|$)' \
        "$metainfo"; then
        fail "the metainfo names an address that leads nowhere: $(grep '<url' "$metainfo")"
    fi
fi

# --- manual pages -------------------------------------------------------------------------------
render_man() { # <page.gz>: the page as text, one long line per paragraph, or the warnings.
    gzip -dc "$1" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -rLL=400n -P-c -P-b -P-u 2>"$scratch/groff.err"
}
pages=(vlm)
[[ $with_ui == 1 ]] && pages+=(velmora)
for page in "${pages[@]}"; do
    gz=$prefix/share/man/man1/$page.1.gz
    [[ -f $gz ]] || continue
    text=$(render_man "$gz") || fail "groff failed on $page.1"
    [[ ! -s $scratch/groff.err ]] || fail "groff warns on $page.1: $(cat "$scratch/groff.err")"
    # Without a preprocessor too: the letters are groff escapes, the source is ASCII.
    raw_warnings=$(gzip -dc "$gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww 2>&1 >/dev/null)
    [[ -z $raw_warnings ]] || fail "groff -man -Tutf8 -ww warns on $page.1: $raw_warnings"
    gzip -dc "$gz" | LC_ALL=C grep -q '[^[:print:][:space:]]' && fail "$page.1 holds bytes outside ASCII"
    # gzip -n: no name and no time in the header, so that two builds give the same bytes.
    header=$(od -An -tu1 -N8 "$gz" | tr -s ' ')
    [[ $header == " 31 139 8 0 0 0 0 0" ]] || fail "$page.1.gz has a name or a time: $header"
    grep -q "^NAME\|^IME" <<<"$text" || fail "$page.1 has no IME section"
    if command -v man >/dev/null; then
        MANWIDTH=80 man -l "$gz" >/dev/null 2>"$scratch/man.err" || fail "man -l $page.1 failed"
    fi
    if [[ $page == vlm ]]; then
        for option in "${options[@]}"; do
            grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<<"$text" ||
                fail "vlm.1 does not name $option"
        done
        for example in "vlm -R -m '*.htm;*.html'" \
                       "vlm -f cp852 -t cp1250 -m '*.txt' --no-search" \
                       "vlm --strip-tags -m '*.htm'"; do
            grep -qF -- "$example" <<<"$text" || fail "vlm.1 lacks the example: $example"
        done
    fi
done

# --- velmora on the terminal: no display needed ----------------------------------------------
if [[ $with_ui == 1 ]]; then
    version=$(cd "$work" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY= \
        "$prefix/bin/velmora" --version </dev/null) || fail "velmora --version exited with $?"
    [[ $version == "$velmora_version_text" ]] || fail "velmora --version printed '$version'"
fi

# --- the window starts from the installed tree ----------------------------------------------
# It stays up (showing that vlm.cfg is missing here) until it is told to end; dying on its own
# within the first seconds means it could not start.
if [[ $with_ui == 1 ]]; then
    status=0
    (cd "$work" && QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$prefix/bin/velmora" \
         </dev/null >"$scratch/velmora.log" 2>&1) || status=$?
    [[ $status == 124 ]] ||
        fail "the installed velmora ended by itself with $status: $(cat "$scratch/velmora.log")"
fi

finish
