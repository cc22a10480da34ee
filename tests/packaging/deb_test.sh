#!/usr/bin/env bash
# Builds the Debian packages twice with scripts/package.sh (dpkg-buildpackage from debian/), in
# two folders at different paths, and checks them: the same bytes both times; vlm without Qt
# and velmora depending on vlm; every file in its package and nothing outside /usr; stripped,
# hardened binaries whose debug symbols are in the -dbgsym packages; manual pages and changelog
# packed without a timestamp; lintian --pedantic silent; programs that run from the unpacked
# packages. Arguments as for every packaging test, then 1 when the build uses the sanitizers.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[[ ${5:-0} != 1 ]] || skip "a sanitizer build: the packages are built by debian/rules alone"
command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage is missing (dpkg-dev)"
need_tool dh
need_tool lintian
source_dir=${VELMORA_SOURCE_DIR:?}

arch=$(dpkg --print-architecture)
version=2.8.2
packages=(vlm)
options=()
if [[ $with_ui == 1 ]]; then packages+=(velmora); else options=(--no-ui); fi

build_into() { # <folder>: the packages built there, or the test ends.
    if ! VELMORA_SKIP_DEPS=1 VELMORA_JOBS=${VELMORA_PACKAGE_JOBS:-4} \
        "$source_dir/scripts/package.sh" --out "$1" "${options[@]}" >"$scratch/package.log" 2>&1; then
        cat "$scratch/package.log"
        fail "scripts/package.sh failed"
        finish
    fi
}
first=$scratch/first
second=$scratch/another/path/second
build_into "$first"
build_into "$second"

# --- reproducible: the second build gives the same bytes ----------------------------------------
for package in "${packages[@]}"; do
    for deb in "${package}_${version}_$arch.deb" "${package}-dbgsym_${version}_$arch.deb"; do
        [[ -f $first/$deb ]] || { fail "no $deb"; continue; }
        a=$(sha256sum <"$first/$deb")
        b=$(sha256sum <"$second/$deb")
        [[ $a == "$b" ]] || fail "$deb differs between two builds: ${a%% *} and ${b%% *}"
    done
done
if [[ $with_ui == 0 && -n $(ls "$first"/velmora_*.deb 2>/dev/null) ]]; then
    fail "a build without the window made a velmora package"
fi

# --- control fields ------------------------------------------------------------------------------
deb_of() { echo "$first/${1}_${version}_$arch.deb"; }
depends_names() { # <package>: the names its Depends field lists, one a line.
    dpkg-deb -f "$(deb_of "$1")" Depends | tr ',|' '\n\n' |
        sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' | grep -v '^$' | sort -u
}
for package in "${packages[@]}"; do
    deb=$(deb_of "$package")
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ $(field Package) == "$package" ]] || fail "Package is '$(field Package)'"
    [[ $(field Version) == "$version" ]] || fail "$package: Version is '$(field Version)'"
    [[ $(field Architecture) == "$arch" ]] || fail "$package: Architecture is '$(field Architecture)'"
    [[ -n $(field Maintainer) ]] || fail "$package: no Maintainer"
    long=$(field Description | awk 'length > 80')
    [[ -z $long ]] || fail "$package: description lines over 80 characters: $long"
    # Every dependency is a real package: the build machine has each of them installed.
    while IFS= read -r name; do
        [[ $name == vlm ]] && continue
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
            fail "$package depends on $name, which is not an installed package here"
    done < <(depends_names "$package")
done
vlm_needs=$(depends_names vlm)
for name in libc6 libstdc++6; do
    grep -qxF "$name" <<<"$vlm_needs" || fail "vlm does not depend on $name: $vlm_needs"
done
heavy=$(grep -iE 'qt|libx|xcb|libgl|mesa|wayland|font' <<<"$vlm_needs" || true)
[[ -z $heavy ]] || fail "vlm pulls in the window's libraries: $heavy"
if [[ $with_ui == 1 ]]; then
    velmora_needs=$(depends_names velmora)
    for name in vlm libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n; do
        grep -qxF "$name" <<<"$velmora_needs" || fail "velmora does not depend on $name"
    done
    dpkg-deb -f "$(deb_of velmora)" Depends | grep -qF "vlm (= $version)" ||
        fail "velmora does not depend on exactly this vlm"
fi
# apt accepts the packages together: their dependencies resolve on this Debian system.
if command -v apt-get >/dev/null; then
    debs=()
    for package in "${packages[@]}"; do debs+=("$(deb_of "$package")"); done
    apt-get install -s --no-install-recommends "${debs[@]}" >"$scratch/apt.log" 2>&1 ||
        fail "apt-get install -s refuses the packages: $(cat "$scratch/apt.log")"
fi

# --- contents ------------------------------------------------------------------------------------
package_files() { # <package>: the files it must hold, relative to /usr.
    case $1 in
        vlm)
            echo bin/vlm
            echo share/man/man1/vlm.1.gz
            echo share/bash-completion/completions/vlm
            echo share/doc/vlm/README.md.gz
            echo share/lintian/overrides/vlm
            ;;
        velmora) echo bin/velmora; echo share/man/man1/velmora.1.gz; desktop_files ;;
    esac
    echo "share/doc/$1/copyright"
    echo "share/doc/$1/changelog.gz"
}
for package in "${packages[@]}"; do
    deb=$(deb_of "$package")
    dpkg-deb -c "$deb" >"$scratch/contents"
    held=$(awk '$1 !~ /^d/ {sub(/^\.\/usr\//, "", $NF); print $NF}' "$scratch/contents" | sort)
    wanted=$(package_files "$package" | sort)
    [[ $held == "$wanted" ]] ||
        fail "$package holds: $(comm -3 <(echo "$held") <(echo "$wanted") | tr '\n' ' ')(left: only in the package, right: missing)"
    outside=$(awk '{print $NF}' "$scratch/contents" | grep -vE '^\./(usr(/.*)?)?$' || true)
    [[ -z $outside ]] || fail "$package has files outside /usr: $outside"
    not_root=$(awk '$2 != "root/root"' "$scratch/contents")
    [[ -z $not_root ]] || fail "$package has files not owned by root: $not_root"
    line=$(grep -E "\./usr/bin/$package$" "$scratch/contents" || true)
    [[ $line == -rwxr-xr-x* ]] || fail "usr/bin/$package is not 0755: $line"
done

# --- the unpacked packages: stripped, hardened, debug symbols apart, packed without time -------
root=$scratch/root
for package in "${packages[@]}"; do
    dpkg-deb -x "$(deb_of "$package")" "$root"
    dpkg-deb -x "$first/${package}-dbgsym_${version}_$arch.deb" "$root"
done
for package in "${packages[@]}"; do
    binary=$root/usr/bin/$package
    # Read whole first: grep -q would end a pipe early, which pipefail counts as a failure.
    sections=$(readelf -S -W "$binary")
    dynamic=$(readelf -d "$binary")
    segments=$(readelf -l -W "$binary")
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -qE '\.(debug_info|symtab)\b' <<<"$sections" && fail "$package is not stripped"
    grep -qE 'FLAGS.*\bNOW\b' <<<"$dynamic" || fail "$package is not linked with -z now"
    grep -q GNU_RELRO <<<"$segments" || fail "$package has no RELRO"
    grep -qE 'Elf file type is DYN' <<<"$segments" || fail "$package is not PIE"
    grep -qE '__[a-z_]+_chk@' <<<"$symbols" ||
        fail "$package calls no fortified function (_FORTIFY_SOURCE)"
    build_id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
    debug=$root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    if [[ -z $build_id || ! -f $debug ]]; then
        fail "$package-dbgsym has no debug file for build id '$build_id'"
    else
        debug_sections=$(readelf -S -W "$debug")
        grep -q '\.debug_info' <<<"$debug_sections" || fail "$debug holds no debug info"
    fi
    for gz in "$root/usr/share/man/man1/$package.1.gz" "$root/usr/share/doc/$package/changelog.gz"; do
        header=$(od -An -tu1 -N8 "$gz" | tr -s ' ')
        # ID1 ID2 CM FLG MTIME: no name flag and no time.
        [[ $header == " 31 139 8 0 0 0 0 0" ]] || fail "${gz#"$root"} has a name or a time: $header"
    done
    changelog=$(gzip -dc "$root/usr/share/doc/$package/changelog.gz")
    [[ $changelog == "velmora ($version) "* ]] ||
        fail "$package: the changelog does not begin with velmora ($version)"
done

# --- lintian --pedantic: no tag, or only the overridden ones -----------------------------------
lintian --pedantic --info --color never "$first"/*.changes >"$scratch/lintian.log" 2>&1 || true
tags=$(grep -vE '^running with root privileges' "$scratch/lintian.log" || true)
[[ -z $tags ]] || fail "lintian --pedantic: $tags"

# --- the unpacked programs run -------------------------------------------------------------------
mkdir -p "$scratch/work"
printed=$(cd "$scratch/work" && "$root/usr/bin/vlm" --version </dev/null) ||
    fail "the packaged vlm --version exited with $?"
[[ $printed == "$vlm_version_text" ]] || fail "the packaged vlm --version printed '$printed'"
if [[ $with_ui == 1 ]]; then
    missing=$(ldd "$root/usr/bin/velmora" | grep "not found" || true)
    [[ -z $missing ]] || fail "the packaged velmora misses libraries: $missing"
    printed=$(cd "$scratch/work" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY= \
        "$root/usr/bin/velmora" --version </dev/null) || fail "the packaged velmora --version exited with $?"
    [[ $printed == "$velmora_version_text" ]] ||
        fail "the packaged velmora --version printed '$printed'"
fi

finish
