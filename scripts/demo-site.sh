#!/usr/bin/env bash
# Makes a small demo site, in Windows-1250 as old Croatian sites were written, for the examples
# of the README and the screenshots of the window: DIR/web (default DIR: /tmp/velmora-demo) with
# six pages, the folders arhiva, slike and stranice, a DOS 852 text and a stamp file for find
# -newer. An earlier demo site in DIR/web is replaced, so every run starts afresh; the folder web
# itself stays, so that a shell in it stays in the new site.
# Usage: scripts/demo-site.sh [DIR]
set -euo pipefail
dir=${1:-/tmp/velmora-demo}
web=$dir/web
if [[ -e $web && ! -f $web/.velmora-demo ]]; then
    echo "demo-site.sh: $web exists and is no demo site; it is left as it is" >&2
    exit 1
fi
mkdir -p "$web"
find "$web" -mindepth 1 -delete
mkdir -p "$web/arhiva" "$web/slike" "$web/stranice/upute"
touch "$web/.velmora-demo"

# Text given in UTF-8, written in the table the file is in.
put() { # <table> <file> <text>
    printf '%s' "$3" | iconv -f UTF-8 -t "$1" >"$web/$2"
}
page() { # <file> <title> <body>: an HTML page in Windows-1250 with CR LF line ends
    put CP1250 "$1" "$(printf '<html><head><meta charset=windows-1250><title>%s</title></head>\r\n<body><p>%s</p></body></html>\r\n' "$2" "$3")"
}

page index.htm "Početna" "Dobro došli na stranice obrta Žarko i kćeri: šivanje, čišćenje, popravci."
page cjenik.htm "Cjenik" "Šivanje košulje 12 €, čišćenje odijela 20 €, popravak patentnog zatvarača 6 €."
page galerija.htm "Galerija" "Slike naših radova: vjenčanice, odijela, dječja odjeća."
page kontakt.htm "Kontakt" "Đurđa Šimić, Ulica žutih ruža 3, Čakovec."
page o-nama.htm "O nama" "Obrt je osnovan 1987. u Čakovcu; od tada šijemo po mjeri."
page arhiva/b.htm "Arhiva" "Stari cjenik iz 2004.: šivanje, čišćenje."
page slike/c.htm "Slike" "Opisi slika: žuta haljina, crno odijelo."
page stranica.htm "Stranica" "Jedna stranica s <b>podebljanim</b> i <i>kosim</i> riječima: Šđčćž."
page stranice/a.htm "A" "Čćđšž ČĆĐŠŽ: sva slova u jednoj stranici."
page stranice/index.htm "Stranice" "Kazalo: čitanje, pisanje."
# Only č, ć and đ: the same bytes in Windows-1250 and ISO 8859-2.
page stranice/b.htm "B" "Kćeri, noćni čuvar, đak."
page stranice/d.htm "D" "Bez slova s kvacicama."
page stranice/poruke.htm "Poruke" "„Hvala“ – rekla je; cijena je 5 € (s PDV-om). Žičara, šuma."
page stranice/upute/o-programu.htm "O programu" "Autorska prava © 2006–2009 „GIMP“"
# Real UTF-8 already.
printf '<html><head><meta charset=UTF-8><title>C</title></head>\r\n<body><p>Već pretvoreno: čađa, šišmiš, žaba.</p></body></html>\r\n' \
    >"$web/stranice/c.htm"
put CP852 stranice/f.txt "$(printf 'Tekst iz DOS-a: čevapčići, šljive, žganci, đuveč.\r\n')"
put CP852 stara.txt "$(printf 'Stari tekst iz DOS-a: Čakovec, Đakovo, Šibenik, Žminj.\r\n')"
put CP852 upute.txt "$(printf 'Upute: uključiti, pričekati, isključiti.\r\n')"
put CP1250 c.txt "$(printf 'Tekst u Windows-1250: čaša, šalica, žlica.\r\n')"
# The run before the last one: every page is newer.
touch -d '2 days ago' "$web/zadnji-rad"
touch -d '1 day ago' "$web"/stranice/*.htm

echo "demo site in $web"
