// The usage text of vlm, in Croatian.
#include "cli/cli_options.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::cli {

// The text is one literal that nothing ties to kOptions, CliOptions or the exit statuses: a new
// option, a changed default such as the mask "*.htm" or a new status has to be entered here by
// hand. The delimiter HELP is needed because the text itself holds a bracket followed by a quote,
// as in "(Read-only)", which would end a plain raw string. Backslashes stand as they are, so the
// awk example shows \t and not a tab. Columns are lined up with spaces, counted in characters and
// not in bytes.
const std::string& HelpTextWithLetters() {
    static const std::string text = R"HELP(Upotreba: vlm [OPCIJE] [IME...]

Mijenja kodnu stranicu hrvatskih slova s kvačicama (Č č Ć ć Đ đ Š š Ž ž) u
datotekama jedne mape (i njezinih podmapa), u istom prolazu zamjenjuje jedan
tekst (zadano: oznaku charset= stranice) ili uklanja sve HTML tagove.
Datoteke se mijenjaju na mjestu; svaka ostaje ili stara ili potpuno nova.

IME...  datoteke u početnoj mapi (samo ime, bez mape). Jedno ime: samo ta
        datoteka (uz -R ista datoteka u svakoj mapi); više imena: te datoteke,
        redom kako su navedene; bez imena: sve datoteke koje odgovaraju maski
        (a kad je standardni ulaz datoteka ili cijev, rad bez imena i bez -C se
        odbija: standardni ulaz pretvara ime -, datoteke trenutne mape -C .).
        Ime s mapom (pod/a.htm, ./a.htm, /put/a.htm; relativno od početne mape)
        je samo ta datoteka, i uz -R; mapa (pod/, ., ..) se obrađuje kao s -C,
        uz -R i njezine podmape. Svaka mapa je zaseban rad, redom kako su mape
        navedene (find . -name '*.htm' -exec vlm {} +), a nakon više mapa red
        "SVEUKUPNO" zbraja sve. Datoteka koju bi obuhvatila dva imena odbija se
        prije rada.
-       standardni ulaz: isti rad kao na jednoj datoteci (slova, oznaka charset,
        tagovi, dijeljenje na dijelove), pretvoreni tekst ide na standardni izlaz,
        bez redova loga; ne ide uz imena, -R, -m, -n, --backup, --log, --detect
        (vlm -f cp852 -t cp1250 - < stara.txt > nova.txt). Iza "--" je "-" ime.

Opcije (vrijednost kao "--opcija VRIJEDNOST" ili "--opcija=VRIJEDNOST"):
  -C, --dir MAPA           početna mapa (zadano: trenutna mapa)
  -f, --from TABLICA       stara kodna stranica (zadano: "Windows CP-1250")
  -t, --to TABLICA         nova kodna stranica (zadano: "ISO 8859-2")
      --no-letters         bez zamjene slova
      --whole-page         između dviju kodnih stranica (cp1250, iso-8859-2,
                           cp852) cijela stranica, ne samo deset slova: svaki
                           znak koji nova stranica ima postaje njezin bajt, a
                           koji nema, u HTML stranici brojčana oznaka (&#8222;);
                           ostale datoteke s takvim znakom ostaju nepromijenjene,
                           uz poruku. Oznake znakova koje stara stranica nema, a
                           nova ima, u HTML stranici postaju bajtovi, pa se
                           stranica vraća u svoje bajtove (zadano: deset slova)
  -s, --search TEKST       tekst koji se traži (zadano: zaglavlje stare tablice,
                           npr. "charset=windows-1250")
  -r, --replace TEKST      novi tekst (zadano: zaglavlje nove tablice,
                           npr. "charset=ISO-8859-2")
      --no-search          bez traženja i zamjene teksta
  -c, --case-sensitive     pri traženju razlikuj velika i mala slova
      --strip-tags         ukloni sve HTML tagove (tekst -s se tada ne traži)
  -R, --recursive          obradi i sve podmape (prvo podmape, od zadnje prema
                           prvoj, zatim datoteke same mape)
  -m, --mask MASKA         maska datoteka, više uzoraka odvojenih s ";", uz * i ?,
                           bez obzira na velika i mala slova (zadano: "*.htm")
      --read-only ODGOVOR  datoteka zaštićena od pisanja (read-only):
                             yes    skini zaštitu i promijeni datoteku
                             no     preskoči datoteku, u logu "(Read-only)"
                             cancel prekini obradu te mape
                             ask    pitaj na terminalu
                           zadano: ask na terminalu, inače no
      --here-only ODGOVOR  više imena uz -R: obraditi samo početnu mapu?
                             yes    samo početna mapa
                             no     i sve podmape
                             cancel odustani od rada
                             ask    pitaj na terminalu
                           zadano: ask na terminalu, inače yes
      --log DATOTEKA       nakon rada spremi cijeli log (Windows-1250, CR LF);
                           imenu bez točke dodaje se ".txt"
      --config DATOTEKA    vlastite tablice iz te datoteke (umjesto vlm.cfg u
                           trenutnoj mapi i ~/.config/velmora/vlm.cfg); mora postojati
      --ahead N            N niti unaprijed čita, provjerava, mijenja i zapisuje
                           male datoteke (do 1 MB) dok su prethodne na redu;
                           rad, log i brojila su isti (zadano: jedna nit po
                           procesoru osim prvoga, najviše 4; 0: bez pripreme,
                           datoteku po datoteku)
  -n, --dry-run            provjera: cijeli rad s pitanjima, redovima loga i
                           brojilima, a ništa se ne zapisuje; uz svaku datoteku
                           broj slova i traženih tekstova koji bi se promijenili
                           ("- provjera: slova N, tekstova M", uz ", bez promjene"
                           kad bi datoteka ostala ista); na kraju red
                           "PROVJERA: ništa nije zapisano". Između dviju kodnih
                           stranica bez --whole-page i red "- provjera: znakova
                           koji bi u tablici ... postali drugi znak ili nijedan:
                           N" za svaku datoteku koja bi nakon deset slova
                           sadržavala bajtove drugog značenja, a na kraju broj
                           takvih datoteka
      --no-table-check     bez provjere stare tablice: mijenja se i datoteka čija
                           su slova sigurno u drugoj tablici ili u UTF-8 (zadano:
                           takva datoteka ostaje kakva je, uz red "- nije
                           promijenjena, slova nisu u tablici ...", a na kraju
                           red s brojem takvih datoteka)
      --backup[=NASTAVAK]  stari sadržaj svake prepisane datoteke ostaje uz nju
                           pod imenom s dodanim nastavkom (zadano: ".bak", kao
                           "sed -i.bak"); postojeća datoteka tog imena se
                           zamjenjuje; uz masku koja bi obuhvatila i kopije rad
                           se ne pokreće
  -q, --quiet              bez redova loga na standardnom izlazu (poruke i pitanja
                           ostaju, --log sprema sve redove, izlazni status isti)
      --list-tables        ispiši imena starih, zatim novih tablica, i izađi
      --list-tables=tab    isto, a svaki red "stara", tabulator, ime (ili "nova",
                           tabulator, ime), za skripte: cut -f2, awk -F'\t'
      --detect             ništa ne mijenja: za svaku datoteku koju bi rad uzeo
                           (-C, -R, -m, imena) ispiše u kojoj su tablici njezina
                           slova i koliko je to sigurno, npr. "Windows CP-1250
                           (100 %, 12 slova)"; "isti bajtovi" kad dvije tablice
                           daju ista slova, "bez slova", "mješovito", "UTF-8";
                           uz -t TABLICA (i --whole-page) na kraju plan rada u
                           tu tablicu u kojem je svaka datoteka iz svoje tablice:
                           koliko je datoteka u kojoj tablici i što bi s njima bilo
  -h, --help               ove upute
  -V, --version            verzija programa
  --                       kraj opcija (za imena koja počinju s "-")

Tablice (ime točno kako ga ispisuje --list-tables, ili kratko ime):
  cp1250, windows-1250   Windows CP-1250
  iso-8859-2, latin2     ISO 8859-2
  utf8, unicode          Unicode UTF-8 (HTML oznake &#268; ...)
  cp852, dos             MS DOS CP-852
  croscii                CROSCII CP-999
  html, symbolic         Symbolic HTML tags
  ccdsz, ascii           CCDSZ (slova bez kvačica; samo kao nova tablica)
  pravi-utf8, pravi      Pravi UTF-8 (pravi UTF-8, cijela stranica)
  prepoznaj, svoja       Prepoznaj za svaku datoteku (samo kao stara tablica):
                         svaka datoteka iz svoje tablice; ona koja je već u
                         novoj, bez slova, nesigurna ili mješovita ostaje kakva
                         jest (osim deklaracija), s redom koji kaže zašto
Uz Pravi UTF-8 na jednoj strani mijenja se cijela stranica, ne samo deset slova:
iz kodne stranice (cp1250, iso-8859-2, cp852) svih 256 bajtova; iz ostalih
tablica njihova slova, a svaki drugi bajt od 128 naviše čita se kao Windows-1250.
Iz UTF-8 u kodnu stranicu znak koji ona nema postaje u HTML stranici (.htm,
.html, .shtml, .xhtml, .php, .asp, .jsp ...) brojčana oznaka (&#8364;); ostale
datoteke tada ostaju nepromijenjene, s porukom o prvom takvom znaku i njegovu
mjestu, kao i datoteke koje nisu ispravan UTF-8. Oznaka redoslijeda bajtova
(BOM) na početku UTF-8 datoteke se ispušta; u UTF-8 se ne dodaje. Uz traženje
i zamjenu sve deklaracije kodiranja stranice (<meta charset=...>, content="...;
charset=...", <?xml ... encoding=...?>, @charset) u UTF-8 postaju UTF-8.
Vlastite tablice čita iz datoteke vlm.cfg u trenutnoj mapi, a kad je tamo nema,
iz $XDG_CONFIG_HOME/velmora/vlm.cfg (zadano: ~/.config/velmora/vlm.cfg).

Pitanja se postavljaju na terminalu; odgovori: d (da), n (ne), o (odustani),
ili y, n, c.

Na standardni izlaz idu redovi loga, na standardni izlaz za greške poruke, kao
"vlm: PUTANJA: tekst" (putanja kako je zadana u naredbi).
Ctrl-C zaustavlja rad prije sljedeće datoteke ili dok se velika datoteka dijeli
na dijelove (ta ostaje nepromijenjena), nikad usred pisanja; ukupni zbroj se
ispisuje. SIGTERM i SIGHUP zaustavljaju rad na isti način.

Izlazni status:
  0    rad je obavljen
  1    neka mapa je prekinuta (poruka, odgovor odustani) ili log nije spremljen
  2    pogrešna upotreba (nepoznata opcija, tablica ili mapa); ništa nije mijenjano
  3    greška koja prekida program (i standardni izlaz koji je zatvoren ili ne
       prima ispis)
  uz --detect: 0 kad su sve datoteke pročitane, 1 kad neka nije, 2 pogrešna
  upotreba
  130  rad je zaustavljen s Ctrl-C (SIGINT)
  143  rad je zaustavljen signalom SIGTERM
  129  rad je zaustavljen signalom SIGHUP (zatvoren terminal)

Primjeri:
  vlm -C stranice -R -m '*.htm;*.html' -f cp1250 -t iso-8859-2
      web stranice (*.htm, *.html) iz Windows-1250 u ISO 8859-2, s oznakom charset
  vlm -C stranice -R -m '*.htm;*.html' -f cp1250 -t pravi-utf8
      cijelo web mjesto iz Windows-1250 u UTF-8, s oznakom charset=UTF-8
  vlm -n -C stranice -R -m '*.htm;*.html'
      provjera: koje bi stranice nakon deset slova imale navodnike, crtice ili
      euro kao kontrolne znakove ISO 8859-2
  vlm -C stranice -R -m '*.htm;*.html' --whole-page
      cijele stranice iz Windows-1250 u ISO 8859-2; znakovi koje ISO 8859-2
      nema postaju brojčane oznake (&#8222;), ništa se ne gubi
  vlm -f cp852 -t cp1250 -m '*.txt' --no-search
      DOS 852 tekstovi u Windows-1250
  vlm --strip-tags --no-letters stranica.htm
      ukloni sve HTML tagove iz jedne stranice
  vlm -n -R
      provjera: što bi se promijenilo u svim stranicama stabla, bez pisanja
  vlm --backup -R
      promijeni stranice, stari sadržaj ostaje u stranica.htm.bak
  vlm -s 'Stari naslov' -r 'Novi naslov' --no-letters --log promjene
      zamijeni tekst u svim stranicama mape, log spremi u promjene.txt
  vlm --detect -R -m '*.htm;*.html'
      u kojoj su tablici slova svih stranica mape i podmapa, bez ikakve promjene
)HELP";
    // The literal begins right behind its opening bracket and ends with a line end, so the text
    // has no empty first line and needs no line end added when it is printed. The string is built
    // on the first call and lives until the program ends, so the reference may be kept.
    return text;
}

// Derives the ASCII text from HelpTextWithLetters instead of keeping a second copy, so a change to
// the usage text is made in one place. The lambda runs once, on the first call, and its result is
// kept for later calls. Calling the other function inside it also makes sure that the source text
// exists before it is read, whichever of the two is asked for first.
const std::string& HelpText() {
    // Each of the ten letters as the table CCDSZ writes it, one character for one, so that
    // every column stays where it was.
    static const std::string text = [] {
        // Each letter is a string and not a char because it takes two bytes in UTF-8; "č" is C4
        // 8D. The pairs are compared with the bytes of the help text, so both literals need the
        // same encoding, which they have as long as this file is saved and compiled as one. Upper
        // and lower case are separate rows, since the search compares bytes and knows nothing of
        // case.
        static constexpr std::array<std::pair<std::string_view, char>, 10> kPlain{{
            {"Č", 'C'},
            {"č", 'c'},
            {"Ć", 'C'},
            {"ć", 'c'},
            {"Đ", 'D'},
            {"đ", 'd'},
            {"Š", 'S'},
            {"š", 's'},
            {"Ž", 'Z'},
            {"ž", 'z'},
        }};
        const std::string& letters = HelpTextWithLetters();
        std::string plain;
        // The source length is an upper limit: a replaced letter shrinks from two bytes to one and
        // the rest keeps its length, so the string does not have to grow while it is filled.
        plain.reserve(letters.size());
        // The loop header does not move i; the body does, by the letter's two bytes after a
        // replacement or by one byte after a plain copy. Each pass has to do exactly one of these,
        // or the loop would stand still or skip text. In "kvačicama" i goes 0, 1, 2, 3, then 5
        // behind the "č", and ten bytes become the nine characters of "kvacicama".
        for (std::size_t i = 0; i < letters.size();) {
            bool replaced = false;
            for (const auto& [letter, ascii] : kPlain) {
                // substr shortens its length at the end of the text, so with one byte left it
                // yields one byte, which equals none of the two-byte letters, and nothing is read
                // past the end. A match cannot start in the middle of a character either: in UTF-8
                // the first byte of a longer character differs from every byte that continues one.
                if (std::string_view(letters).substr(i, letter.size()) == letter) {
                    plain.push_back(ascii);
                    i += letter.size();
                    // Without this mark the copy below would also run after a replacement, at the
                    // already moved i, and take over the next byte unexamined; a letter standing
                    // there would be split.
                    replaced = true;
                    break;
                }
            }
            // Copies one byte as it is. The result is plain ASCII only because the ten letters are
            // the only characters outside ASCII in the usage text; a typographic quote or a long
            // dash added there would pass through here unchanged, so it would need a row in kPlain
            // or an ASCII spelling in the text.
            if (!replaced)
                plain.push_back(letters[i++]);
        }
        return plain;
    }();
    return text;
}

// Takes the values as arguments and reads neither the locale nor the environment itself, so the
// answer depends on nothing but what is passed in. Any of the four may be null. The codeset can
// only settle the question with a yes; a no leaves it to the variables, where the first usable one
// decides either way.
bool LocaleIsUtf8(const char* codeset, const char* lc_all, const char* lc_ctype, const char* lang) {
    // Expects a text that is not null; both calls below test for that first.
    const auto names_utf8 = [](const char* text) {
        std::string lower;
        for (const char* c = text; *c != '\0'; ++c) {
            // Dropping "-" and "_" and lowering the case brings the usual spellings together:
            // "UTF-8", "utf8" and "UTF_8" all become "utf8". The cast keeps bytes above 127 from
            // reaching std::tolower as negative numbers.
            if (*c != '-' && *c != '_')
                lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
        }
        // Searches anywhere in the text because the variables hold a whole locale name and not
        // just a codeset: "hr_HR.UTF-8" becomes "hrhr.utf8" and matches, while "ISO-8859-2"
        // becomes "iso88592" and "C" becomes "c", and neither does.
        return lower.find("utf8") != std::string::npos;
    };
    // A codeset without UTF-8 is not taken as the last word: a program that has not called
    // setlocale is in the "C" locale, and nl_langinfo then names that locale's codeset even when
    // LANG is "hr_HR.UTF-8".
    if (codeset != nullptr && names_utf8(codeset))
        return true;
    // The environment as setlocale would take it: the first of these that is set and not empty.
    for (const char* value : {lc_all, lc_ctype, lang}) {
        // The return stands inside the loop so that the first usable variable also decides when
        // its answer is no: with LC_ALL "C" and LANG "hr_HR.UTF-8" the result is false, since
        // LC_ALL outranks LANG. An empty LC_ALL counts as not set, and the same LANG then gives
        // true.
        if (value != nullptr && *value != '\0')
            return names_utf8(value);
    }
    // Reached when all three variables are null or empty, which leaves the "C" locale and with it
    // no promise of UTF-8.
    return false;
}

}  // namespace velmora::cli
