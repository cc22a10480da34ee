# Shared by the packaging tests: arguments, skipping, failing, and a scratch folder.
# Arguments: <build dir> <1 when the window is built> <vlm file> <velmora file>.
set -euo pipefail

build_dir=$1
with_ui=$2
vlm_file=${3:-}
velmora_file=${4:-}
failures=0

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
finish() {
    if ((failures)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
need_tool() {
    command -v "$1" >/dev/null || {
        echo "FAIL: $1 is missing; scripts/deps.sh installs it"
        exit 1
    }
}

if [[ -z $vlm_file || ! -x $vlm_file ]]; then
    skip "vlm is not built yet"
fi
if [[ $with_ui == 1 && (-z $velmora_file || ! -x $velmora_file) ]]; then
    skip "velmora is not built yet"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-packaging.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

app_id=hr.velmora.Velmora
# What vlm --version and velmora --version print.
vlm_version_text="vlm (Orva. Velmora) 2.8.2"
velmora_version_text="velmora (Orva. Velmora) 2.8.2"
icon_sizes=(16 32 48 64 128 256)

# The files of the window's place on the desktop, relative to the prefix: only a build with the
# window installs them.
desktop_files() {
    echo share/applications/$app_id.desktop
    echo share/metainfo/$app_id.metainfo.xml
    echo share/icons/hicolor/scalable/apps/$app_id.svg
    for size in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
}

# The files an installation holds under its prefix, relative to it.
installed_files() {
    echo bin/vlm
    [[ $with_ui == 1 ]] && echo bin/velmora
    [[ $with_ui == 1 ]] && desktop_files
    echo share/man/man1/vlm.1.gz
    [[ $with_ui == 1 ]] && echo share/man/man1/velmora.1.gz
    echo share/bash-completion/completions/vlm
    echo share/doc/velmora/README.md
    echo share/doc/velmora/copyright
}
