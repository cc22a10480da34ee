#!/usr/bin/env bash
# The bash completion of vlm (packaging/vlm.bash-completion) against the built vlm: options,
# answers, and the table names of each side with those of the table file.
set -uo pipefail
vlm=$(realpath "${1:?usage: completion_test.sh VLM COMPLETION}")
completion=$(realpath "${2:?usage: completion_test.sh VLM COMPLETION}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
export XDG_CONFIG_HOME=$work/no-config

# shellcheck source=/dev/null
source "$completion"

# COMP_WORDS of a line as bash makes them: the words between blanks, and each "=" a word of its
# own, since it is one of bash's COMP_WORDBREAKS ("vlm --here-only=o" is vlm, --here-only, = and
# o); the word being completed is the last, empty after a blank.
split_words() {
    local line=$1 word
    local -a words
    COMP_WORDS=()
    read -ra words <<<"$line"
    for word in "${words[@]}"; do
        while [[ $word == *=* ]]; do
            [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
            COMP_WORDS+=("=")
            word=${word#*=}
        done
        [[ -n $word ]] && COMP_WORDS+=("$word")
    done
    [[ $line == *' ' ]] && COMP_WORDS+=("")
}

# expect "<line as typed, the word being completed last>" <expected replies...>
# (EQUALS_BREAKS=0: as bash does where "=" was taken out of COMP_WORDBREAKS, words only between
# blanks, and the replies then hold the whole word)
expect() {
    local line=$1
    shift
    if [[ ${EQUALS_BREAKS:-1} == 1 ]]; then
        split_words "$line"
    else
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *' ' ]] && COMP_WORDS+=("")
    fi
    COMP_WORDS[0]=$vlm
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vlm
    local got expected
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    expected=$(printf '%s\n' "$@" | sort)
    if [[ $got != "$expected" ]]; then
        echo "'$line': expected [${expected//$'\n'/ }], got [${got//$'\n'/ }]"
        faults=$((faults + 1))
    fi
}

cd "$work" || exit 1
mkdir -p stranice arhiva
printf '(set1);\r\n___Imena\r\nMoj set 1;Moj set 2\r\n' >vlm.cfg
printf '(set1);\r\n___Imena\r\nDrugi;Treci\r\n' >drugo.cfg

expect "vlm --qu" --quiet
expect "vlm --list-t" --list-tables --list-tables=tab
expect "vlm --list-tables=" tab
expect "vlm --list-tables=t" tab
expect "vlm --list-tables " stranice arhiva drugo.cfg vlm.cfg
EQUALS_BREAKS=0 expect "vlm --list-tables=" --list-tables=tab
expect "vlm -" -C --dir -f --from -t --to --no-letters --whole-page -s --search -r --replace --no-search \
    -c --case-sensitive --strip-tags -R --recursive -m --mask --read-only --here-only --log \
    --config --ahead -n --dry-run --no-table-check --backup -q --quiet --list-tables \
    --list-tables=tab --detect -h --help -V --version
expect "vlm --read-only " yes no cancel ask da ne odustani pitaj
expect "vlm --here-only=" yes no cancel ask da ne odustani pitaj
expect "vlm --here-only=o" odustani
expect "vlm --read-only=n" no ne
EQUALS_BREAKS=0 expect "vlm --here-only=o" --here-only=odustani
expect "vlm -C st" stranice
# The names of each side, with spaces kept by quoting; CCDSZ is a new table only.
expect "vlm -f Moj" 'Moj\ set\ 1' 'Moj\ set\ 2'
expect "vlm -f CC"
expect "vlm --to CC" 'CCDSZ'
expect "vlm -t cc" ccdsz
expect "vlm -f Pravi" 'Pravi\ UTF-8'
expect "vlm -f la" latin2
expect "vlm --from=Moj" 'Moj\ set\ 1' 'Moj\ set\ 2'
expect "vlm --to=CC" 'CCDSZ'
EQUALS_BREAKS=0 expect "vlm --to=CC" '--to=CCDSZ'
# The table file of --config, as vlm would read it.
expect "vlm --config drugo.cfg -f Dr" Drugi
expect "vlm --config=drugo.cfg -t Tr" Treci
EQUALS_BREAKS=0 expect "vlm --config=drugo.cfg -t Tr" Treci
expect "vlm --config=" stranice arhiva drugo.cfg vlm.cfg
expect "vlm --dir=st" stranice
# The masks of the window's mask box.
expect "vlm -m " '\*.htm' '\*.htm\;\*.html' '\*.txt' '\*.\*'
expect "vlm --mask=\\*.h" '\*.htm' '\*.htm\;\*.html'
expect "vlm -m *.t" '\*.txt'
# A value of its own, or none: nothing to offer.
expect "vlm -s "
expect "vlm --ahead="
# --backup takes its suffix only after "=": the next word is a name.
expect "vlm --backup st" stranice
expect "vlm -R arh" arhiva

if ((faults > 0)); then
    echo "$faults completions are wrong"
    exit 1
fi
echo "every completion as expected"
