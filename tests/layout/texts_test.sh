#!/usr/bin/env bash
# The program's texts in src/ are Croatian with their letters: no string literal holds one of
# the words below, written without their diacritics, but for the texts the program has always
# shown as they are (the "Pronadji:" row, the vlm.cfg message, the several-files warning, the
# read-only question), kept word for word. Prints every literal that breaks the rule and fails
# when there is one.
set -euo pipefail
src=${1:?usage: texts_test.sh SRC_DIR}

# Words as they are written without their letters (čitanje, već, između, će, ...).
words='citanje|citanja|Citanje|Citanja|vec|Vec|Prekoracena|prekoracena|Greska|greska|greske'
words+='|uredjaju|uredaju|Previse|previse|vise|Vise|simbolickih|simbolicka|simbolicke|trazi'
words+='|trazenje|trazenja|trazenju|iskljuceni|iskljucena|obicna|obicne|moguce|Moguce|izmedju'
words+='|Izmedju|ce|nece|nista|Nista|pocetna|pocetnoj|pocetne|pocetnu|pogresna|pogresno'
words+='|sljedece|sljedeca|tocno|tocke|nacin|inace|zasticena|Zelite|ucitan|ucitati|ucitana'

# The texts kept as they are: each literal whole, as it stands in the source.
kept=(
    '"Datoteka '"'"'vlm.cfg'"'"' ne postoji. Program ce normalno raditi, ali nece biti ucitan Custom set!"'
    '"stranice u poddirektorijima ako imate oznacno vise datoteka."'
    '"Zelite li zamjenu obaviti, na oznacenim datotekama, samo u trenutno aktivnom "'
    '" je zasticena (read-only)!"'
    '"Zelite li  SKINUTI ZASTITU  s datoteke?"'
)

faults=0
while IFS= read -r hit; do
    literal=${hit#*:*:}
    is_kept=0
    for text in "${kept[@]}"; do
        [[ $literal == "$text" ]] && is_kept=1
    done
    ((is_kept)) && continue
    echo "${hit#"$src"/}: a word without its letters"
    faults=$((faults + 1))
done < <(grep -rnoE --include='*.cpp' --include='*.h' '"([^"\\]|\\.)*"' "$src" |
             grep -E "\\b($words)\\b" || true)

# The kept texts are still there, each once: a test that no longer finds them checks nothing.
for text in "${kept[@]}"; do
    count=$(grep -rhoF --include='*.cpp' --include='*.h' -- "$text" "$src" | wc -l)
    if ((count != 1)); then
        echo "the kept text $text stands $count times in src/"
        faults=$((faults + 1))
    fi
done

if ((faults > 0)); then
    echo "$faults texts lack their letters"
    exit 1
fi
echo "every text has its letters"
