#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its metadata and contents: the name, the
# version, dependencies that name the real runtime packages, every installed file under /usr,
# and programs that run from the unpacked package.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing: no Debian package to check"
[[ -f $build_dir/CPackConfig.cmake ]] || skip "the build has no CPack configuration"

out=$scratch/package
if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack -G DEB failed"
    finish
fi
arch=$(dpkg --print-architecture)
deb=$out/velmora_2.8.2_$arch.deb
if [[ ! -f $deb ]]; then
    ls -l "$out"
    fail "cpack made no $(basename "$deb")"
    finish
fi

# --- control fields ------------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velmora ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 2.8.2 ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

depends=$(field Depends)
mapfile -t names < <(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' |
    grep -v '^$' | sort -u)
needed=(libc6 libstdc++6)
[[ $with_ui == 1 ]] && needed+=(libqt6widgets6 libqt6gui6 libqt6core6)
for name in "${needed[@]}"; do
    printf '%s\n' "${names[@]}" | grep -qxF "$name" || fail "Depends lacks $name: $depends"
done
# Every dependency is a real package: the build machine has each of them installed.
for name in "${names[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
        fail "Depends names $name, which is not an installed package here"
done

# apt accepts the package: its dependencies resolve on this Debian system.
if command -v apt-get >/dev/null; then
    apt-get install -s --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
        fail "apt-get install -s refuses the package: $(cat "$scratch/apt.log")"
fi

# --- contents ------------------------------------------------------------------------------------
dpkg-deb -c "$deb" >"$scratch/contents"
mapfile -t expected < <(installed_files)
for path in "${expected[@]}"; do
    grep -qE "[[:space:]]\./usr/$(sed 's/[.[\*^$]/\\&/g' <<<"$path")$" "$scratch/contents" ||
        fail "the package lacks /usr/$path"
done
outside=$(awk '{print $NF}' "$scratch/contents" | grep -vE '^\./(usr(/.*)?)?$' || true)
[[ -z $outside ]] || fail "the package has files outside /usr: $outside"
not_root=$(awk '$2 != "root/root"' "$scratch/contents")
[[ -z $not_root ]] || fail "files not owned by root: $not_root"
for program in vlm velmora; do
    line=$(grep -E "\./usr/bin/$program$" "$scratch/contents" || true)
    [[ -z $line || $line == -rwxr-xr-x* ]] || fail "usr/bin/$program is not 0755: $line"
done

# --- the unpacked package runs ------------------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
mkdir -p "$scratch/work"
version=$(cd "$scratch/work" && "$root/usr/bin/vlm" --version </dev/null) ||
    fail "the packaged vlm --version exited with $?"
[[ $version == "$version_text" ]] || fail "the packaged vlm --version printed '$version'"
if [[ $with_ui == 1 ]]; then
    missing=$(ldd "$root/usr/bin/velmora" | grep "not found" || true)
    [[ -z $missing ]] || fail "the packaged velmora misses libraries: $missing"
fi

finish
