#!/usr/bin/env bash
# scripts/uninstall.sh on an installation made as scripts/install.sh makes it (cmake --install
# and its list of files): every file of Velmora goes, and the folders it alone used; a file of
# another program in the same folders stays, and so do those folders.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source_dir=${VELMORA_SOURCE_DIR:?}

prefix=$scratch/prefix
# Another program's menu entry and manual page, there before Velmora.
mkdir -p "$prefix/share/applications" "$prefix/share/man/man1"
echo "[Desktop Entry]" >"$prefix/share/applications/other.desktop"
echo ".TH OTHER 1" | gzip -n >"$prefix/share/man/man1/other.1.gz"

if ! cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "cmake --install failed"
    finish
fi
install -D -m 0644 "$build_dir/install_manifest.txt" "$prefix/share/velmora/install_manifest.txt"
mapfile -t expected < <(installed_files)
for path in "${expected[@]}"; do
    [[ -f $prefix/$path ]] || fail "not installed: $path"
done

if ! bash "$source_dir/scripts/uninstall.sh" "$prefix" >"$scratch/uninstall.log" 2>&1; then
    fail "uninstall.sh failed: $(cat "$scratch/uninstall.log")"
fi
left=$(cd "$prefix" && find . -mindepth 1 -printf '%P\n' | sort)
want=$(printf '%s\n' share share/applications share/applications/other.desktop share/man \
    share/man/man1 share/man/man1/other.1.gz | sort)
[[ $left == "$want" ]] || fail "left after uninstall.sh: $(comm -3 <(echo "$left") <(echo "$want") | tr '\n' ' ')"

# A second run finds no list and says so, changing nothing.
if bash "$source_dir/scripts/uninstall.sh" "$prefix" >"$scratch/again.log" 2>&1; then
    fail "uninstall.sh without a list ended with 0"
fi
grep -q "install_manifest.txt is missing" "$scratch/again.log" || fail "no clear message: $(cat "$scratch/again.log")"
[[ $(cd "$prefix" && find . -mindepth 1 -printf '%P\n' | sort) == "$want" ]] || fail "the second run changed the prefix"

finish
