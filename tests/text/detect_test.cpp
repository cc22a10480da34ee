// The detection of a text's table on real Croatian text (tests/text/data/detect): each old table
// at several sizes, ties, real UTF-8, no letters, mixed texts, a custom table, and markup and
// code whose signs CROSCII gives the letters.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/detect.h"
#include "text_test_support.h"

namespace velmora {
namespace {

using test::Hex;
namespace names = table_names;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/detect/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The letter entries converted from one table to another, as a run with letters only does.
std::string Convert(const std::string& text, const CodeTable& from, std::string_view from_name,
                    const CodeTable& to, const CustomTables& custom = {}) {
    PlanInputs inputs;
    inputs.old_table_name = std::string(from_name);
    inputs.search_replace = false;
    inputs.custom_name1 = custom.name1;
    inputs.custom_name2 = custom.name2;
    inputs.custom_count = custom.count;
    inputs.custom_loaded = custom.loaded;
    return ConvertText(text, from, to, ComputeConversionPlan(inputs));
}

// A UTF-8 fixture in a table: to Windows-1250 (the fixtures hold no other character from 0x80
// up), then the letters from the Windows-1250 table into the table's forms.
std::string Encode(const std::string& utf8, std::string_view table_name,
                   const CustomTables& custom = {}) {
    const std::string cp1250 = Utf8ToCp1250(utf8);
    const CodeTable* to = FindCodeTable(table_name, custom);
    EXPECT_NE(to, nullptr) << table_name;
    return Convert(cp1250, *FindCodeTable(names::kWindows1250, {}), names::kWindows1250, *to,
                   custom);
}

std::vector<DetectionCandidate> Builtin() {
    return DetectionCandidates(OldSelectorNames(), CustomTables{});
}

// The first n characters of a UTF-8 text.
std::string Prefix(const std::string& utf8, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < utf8.size() && seen < characters; ++seen) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return utf8.substr(0, i);
}

// Marks that no text holds, one for each letter: converting into them shows which letters a
// table reads where.
CodeTable Marks() {
    CodeTable marks{""};
    for (int i = 0; i < 10; ++i)
        marks.push_back(std::string("\x01") + static_cast<char>('0' + i));
    return marks;
}

// ---- Each old table, at several sizes ----

struct TableCase {
    std::string_view table;
    const char* fixture;
    std::size_t characters;  // a prefix of the fixture; 0 for all of it
};

class DetectsTheTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(DetectsTheTable, AndEveryTableItNamesConvertsTheLettersAsTheTrueOneDoes) {
    const TableCase& c = GetParam();
    const std::string utf8 = Fixture(c.fixture);
    const std::string text = Encode(c.characters == 0 ? utf8 : Prefix(utf8, c.characters), c.table);

    const Detection detection = DetectTable(text, Builtin());

    // The table of real UTF-8 reads as UTF-8 itself, and is named with it.
    const DetectedKind kind =
        c.table == names::kRealUtf8 ? DetectedKind::kUtf8 : DetectedKind::kTable;
    ASSERT_EQ(detection.kind, kind) << Hex(text);
    EXPECT_GE(detection.confidence, kConfidentPercent);
    EXPECT_GT(detection.letters, 0);
    ASSERT_FALSE(detection.tables.empty());
    const std::string truth = Convert(text, *FindCodeTable(c.table, {}), c.table, Marks());
    bool named = false;
    for (const std::string& name : detection.tables) {
        named = named || name == c.table;
        EXPECT_EQ(Hex(Convert(text, *FindCodeTable(name, {}), name, Marks())), Hex(truth)) << name;
    }
    EXPECT_TRUE(named);
    EXPECT_FALSE(ConfidentlyNotIn(detection, c.table));
}

std::vector<TableCase> AllTablesAtSizes() {
    std::vector<TableCase> cases;
    for (const std::string& table : OldSelectorNames()) {  // names that live as long as the program
        for (const char* fixture : {"tail.txt", "output_error.txt"}) {
            for (std::size_t characters : {80, 200, 0})
                cases.push_back({table, fixture, characters});
        }
    }
    return cases;
}

void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.table << " / " << c.fixture << " / " << c.characters;
}

INSTANTIATE_TEST_SUITE_P(Debian, DetectsTheTable, ::testing::ValuesIn(AllTablesAtSizes()),
                         [](const auto& info) {
                             const TableCase& c = info.param;
                             return velmora::testing::CaseName(
                                 std::string(c.table) + " " + c.fixture + " " +
                                 (c.characters == 0 ? std::string("whole")
                                                    : std::to_string(c.characters)));
                         });

// Š and Ž tell Windows-1250 from ISO 8859-2: the whole of tail.txt names one table alone, and
// says with confidence that converting from the other would be a mistake (a second run with the
// wrong old table).
TEST(Detect, ShAndZhTellWindows1250FromIso88592) {
    const std::string utf8 = Fixture("tail.txt");
    struct Case {
        std::string_view truth;
        std::string_view other;
    };
    for (const Case& c : {Case{names::kWindows1250, names::kIso88592},
                          Case{names::kIso88592, names::kWindows1250}}) {
        const Detection detection = DetectTable(Encode(utf8, c.truth), Builtin());
        EXPECT_EQ(detection.tables, std::vector<std::string>{std::string(c.truth)});
        EXPECT_TRUE(ConfidentlyNotIn(detection, c.other)) << c.other;
        EXPECT_TRUE(ConfidentlyNotIn(detection, names::kDos852));
        EXPECT_FALSE(ConfidentlyNotIn(detection, c.truth));
    }
}

// ---- Ties ----

// đ alone: Windows-1250 and ISO 8859-2 write it alike, so either gives the same bytes; neither
// is ruled out, but DOS 852, which writes đ otherwise, is.
TEST(Detect, LettersThatTwoTablesWriteAlikeNameBoth) {
    const std::string utf8 = Fixture("mknod.txt");
    for (std::string_view truth : {names::kWindows1250, names::kIso88592}) {
        const Detection detection = DetectTable(Encode(utf8, truth), Builtin());
        EXPECT_EQ(detection.kind, DetectedKind::kTable);
        EXPECT_EQ(detection.tables, (std::vector<std::string>{std::string(names::kWindows1250),
                                                              std::string(names::kIso88592)}));
        EXPECT_EQ(detection.letters, 4);
        EXPECT_FALSE(ConfidentlyNotIn(detection, names::kWindows1250));
        EXPECT_FALSE(ConfidentlyNotIn(detection, names::kIso88592));
        EXPECT_TRUE(ConfidentlyNotIn(detection, names::kDos852));
    }
}

// ISO 8859-2 holds bytes 0x80 to 0x9F only as control characters, which no text holds: where
// Windows-1250's Š š Ž ž stand there, among long stretches of other text, the text is not
// ISO 8859-2, whatever its Č č Ć ć say.
TEST(Detect, ControlCharactersOfAReadingWeighAgainstIt) {
    std::string line(960, 'a');
    line += " \x8A" "uma i \x9A" "ljiva, \x8E" "aba i \x9E" "ir, \xC8" "a\x9A" "a i \xE8" "aj, \xC6" "iro i \xE6" "up\r\n";
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += line;
    const Detection detection = DetectTable(text, Builtin());
    EXPECT_EQ(detection.kind, DetectedKind::kTable);
    EXPECT_FALSE(ConfidentlyNotIn(detection, names::kWindows1250));
    EXPECT_TRUE(ConfidentlyNotIn(detection, names::kIso88592));
}

// ---- Real UTF-8, no letters, mixed ----

TEST(Detect, RealUtf8IsAKindOfItsOwn) {
    for (const char* fixture : {"tail.txt", "output_error.txt", "mknod.txt"}) {
        const Detection detection = DetectTable(Fixture(fixture), Builtin());
        EXPECT_EQ(detection.kind, DetectedKind::kUtf8) << fixture;
        // Only the table of real UTF-8 reads it alike.
        EXPECT_EQ(detection.tables, std::vector<std::string>{std::string(names::kRealUtf8)});
        EXPECT_GE(detection.confidence, kConfidentPercent);
        // Converting from any other old table would be a mistake.
        for (const std::string& table : OldSelectorNames()) {
            EXPECT_EQ(ConfidentlyNotIn(detection, table), table != names::kRealUtf8)
                << fixture << " " << table;
        }
    }
}

// Other letters of real UTF-8 beside the ten: Cyrillic (D0 xx, D1 xx) and a CJK sign (E6 xx xx)
// start with bytes that are DOS 852's đ, Đ and Š, but are no letters of a code page here.
TEST(Detect, OtherUtf8LettersAreNoCodePageLetters) {
    const std::string text = Fixture("mknod.txt") +
                             "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80 "
                             "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82\xD0\xB0 \xE6\x97\xA5\n";
    const Detection detection = DetectTable(text, Builtin());
    EXPECT_EQ(detection.kind, DetectedKind::kUtf8);
    EXPECT_EQ(detection.letters, 4);
    EXPECT_TRUE(ConfidentlyNotIn(detection, names::kDos852));
}

TEST(Detect, TextsWithoutTheLettersRuleNoTableOut) {
    const std::string cases[] = {
        "",
        "Plain English text, nothing else: 100 % ASCII.\n",
        // Croatian typed without the diacritics, as the ASCII table of the benchmark writes it.
        "S --follow (-f) tail slijedi datotecni deskriptor. Cak kad je datoteka\n"
        "preimenovana, tail ce ipak i dalje pratiti njezin kraj.\n",
        // The same with a sign that could stand for a letter: its plain c, s, z and d where
        // Croatian writes č, š, ž and đ say the text left its diacritics off.
        "Sadrzaj datoteke nije pronaden, a velicina je prekoracena.\n\t@echo off\n",
        // Signs of markup and code in ASCII.
        "Uporaba: %s [OPCIJA]... [DATOTEKA]...\n  -a, --all   `ls -a' i {a,b} ili x||y\n",
        "mail: <lokalizacija@linux.hr>, put: C:\\WINDOWS\\TEMP, ~/.bashrc, 2^10\n",
    };
    for (const std::string& text : cases) {
        const Detection detection = DetectTable(text, Builtin());
        EXPECT_EQ(detection.kind, DetectedKind::kNoLetters) << text;
        EXPECT_EQ(detection.letters, 0) << text;
        for (const std::string& table : OldSelectorNames())
            EXPECT_FALSE(ConfidentlyNotIn(detection, table)) << text;
    }
}

// The text above with its letters in CROSCII: the plain letters are what they are, and the
// signs read as letters.
TEST(Detect, CrosciiLettersAmongPlainOnesAreCroscii) {
    const Detection detection = DetectTable(
        "Sadr`aj datoteke nije prona|en, a veli~ina je prekora~ena.\n\t@echo off\n", Builtin());
    EXPECT_EQ(detection.kind, DetectedKind::kTable);
    EXPECT_EQ(detection.tables, std::vector<std::string>{std::string(names::kCroscii)});
    EXPECT_GE(detection.letters, 4);
    EXPECT_TRUE(ConfidentlyNotIn(detection, names::kWindows1250));
}

// The keys of menu items: "_" before a word marks its key, and the word's letters still count.
TEST(Detect, MenuKeysAreNoCode) {
    const Detection detection = DetectTable("_Pomo}\n_Sadr`aj\n_Ure|aj\n_Osobna mapa\n", Builtin());
    EXPECT_EQ(detection.tables, std::vector<std::string>{std::string(names::kCroscii)});
    EXPECT_EQ(detection.letters, 3);
}

// Pages joined from two tables, or 8-bit letters among real UTF-8: no one table converts them.
TEST(Detect, LettersInTwoFormsAreMixed) {
    const std::string tail = Fixture("tail.txt");
    const std::string output_error = Fixture("output_error.txt");
    struct Case {
        std::string text;
        const char* what;
    };
    const Case cases[] = {
        {Encode(tail, names::kWindows1250) + Encode(output_error, names::kIso88592),
         "Windows-1250 and ISO 8859-2"},
        {Encode(tail, names::kDos852) + Encode(output_error, names::kWindows1250),
         "DOS 852 and Windows-1250"},
        {tail + Encode(output_error, names::kWindows1250), "UTF-8 and Windows-1250"},
        {Encode(tail, names::kUnicodeUtf8) + Encode(output_error, names::kIso88592),
         "references and ISO 8859-2"},
    };
    for (const Case& c : cases) {
        const Detection detection = DetectTable(c.text, Builtin());
        EXPECT_EQ(detection.kind, DetectedKind::kMixed) << c.what;
        EXPECT_FALSE(detection.tables.empty()) << c.what;
        EXPECT_FALSE(detection.mixed_with.empty()) << c.what;
        for (const std::string& table : OldSelectorNames())
            EXPECT_FALSE(ConfidentlyNotIn(detection, table)) << c.what << " " << table;
    }
}

// ---- A custom table ----

// The letters as TeX writes them: found by the custom table's own forms, among the built-in
// tables, although its backslashes and braces are CROSCII's forms of Đ, š and ć.
TEST(Detect, CustomTablesAreReadByTheirOwnForms) {
    CustomTables custom;
    custom.loaded = true;
    custom.name1 = "TeX";
    custom.table1 = {"",       "\\v{C}", "\\v{c}", "\\'{C}", "\\'{c}", "\\DJ{}",
                     "\\dj{}", "\\v{S}", "\\v{s}", "\\v{Z}", "\\v{z}"};
    custom.name2 = "Drugi";
    custom.table2 = {"", "C1", "c1", "C2", "c2", "D1", "d1", "S1", "s1", "Z1", "z1"};
    custom.count = 10;
    std::vector<std::string> old_names = OldSelectorNames();
    old_names.push_back("TeX");
    old_names.push_back("Drugi");
    const std::vector<DetectionCandidate> candidates = DetectionCandidates(old_names, custom);
    ASSERT_EQ(candidates.size(), OldSelectorNames().size() + 2);

    const Detection detection = DetectTable(Encode(Fixture("tail.txt"), "TeX", custom), candidates);

    EXPECT_EQ(detection.kind, DetectedKind::kTable);
    EXPECT_EQ(detection.tables, std::vector<std::string>{"TeX"});
    EXPECT_EQ(detection.letters, 12);
    EXPECT_TRUE(ConfidentlyNotIn(detection, names::kCroscii));
    EXPECT_FALSE(ConfidentlyNotIn(detection, "TeX"));
}

// A custom table that applies fewer entries than it holds is read by those it applies.
TEST(Detect, CustomTablesAreReadByTheEntriesTheyApply) {
    CustomTables custom;
    custom.loaded = true;
    custom.name1 = "Kratka";
    custom.table1 = {"", "#C", "#c", "#K", "#k", "#D", "#d", "#S", "#s", "#Z", "#z"};
    custom.count = 2;  // only Č and č
    const std::vector<DetectionCandidate> candidates =
        DetectionCandidates({std::string(names::kWindows1250), "Kratka"}, custom);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1].letter_entries, 2);

    // "#s" and "#z" are no letters of the table as it is applied.
    const Detection detection = DetectTable("ko#s i ko#zuh, #cak i ma#cka", candidates);

    EXPECT_EQ(detection.kind, DetectedKind::kTable);
    EXPECT_EQ(detection.letters, 2);
}

// ---- Markup and code ----

// HTML, CSS and scripts hold CROSCII's signs in plenty: none of them reads as letters.
TEST(Detect, MarkupAndCodeAreNoCroscii) {
    const std::string cases[] = {
        "<html><head><style>body{margin:0} a[href]{color:red} p { padding: 0 }</style>\n"
        "<script>for (i = 0; i < n; i++) { a[i] = b[i] | c[j]; if (x) { y(); } }</script>\n"
        "</head><body><p>Kontakt: <a href=\"mailto:ured@primjer.hr\">ured@primjer.hr</a>"
        "</p></body></html>\n",
        "a{color:red}\nul li{list-style:none;margin:0}\n@media print{body{font-size:12pt}}\n",
        "int f(int* a, int n) {\n    return n > 0 ? a[n-1] | a[0] : ~0;\n}\n",
        "Vidi [1] i [2]; `make install`; putanja C:\\Program Files\\Velmora\\; {ime}\n",
    };
    for (const std::string& text : cases) {
        const Detection detection = DetectTable(text, Builtin());
        EXPECT_TRUE(detection.kind == DetectedKind::kNoLetters ||
                    detection.confidence < kConfidentPercent)
            << text << " " << detection.letters;
        for (const std::string& table : OldSelectorNames())
            EXPECT_FALSE(ConfidentlyNotIn(detection, table)) << text;
    }
}

// The same markup around real text: the text's table shows through, and letters inside tags
// and scripts are not read.
TEST(Detect, TextAmongMarkupIsStillDetected) {
    const std::string tail = Fixture("tail.txt");
    const std::string head =
        "<html><head><title>tail</title><style>body{margin:0} a[href]{color:red}</style>"
        "<script>var a = [1, 2]; a[0] = a[1] | 0;</script></head><body><p>";
    const std::string foot = "</p><!-- {kraj} --></body></html>\n";
    for (std::string_view table : {names::kCroscii, names::kWindows1250, names::kDos852,
                                   names::kSymbolicHtml, names::kUnicodeUtf8}) {
        const Detection detection = DetectTable(head + Encode(tail, table) + foot, Builtin());
        EXPECT_EQ(detection.kind, DetectedKind::kTable) << table;
        EXPECT_EQ(detection.tables, std::vector<std::string>{std::string(table)});
        EXPECT_EQ(detection.letters, 12) << table;
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// ---- Pages as a person reads them ----

struct ReadCase {
    const char* name;
    std::string text;
    std::optional<DetectedKind> kind;  // nothing: any answer, so long as it is not sure
    std::string table;                 // the first table named, or empty
    bool sure;                         // confidence of kConfidentPercent or more
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadsAsAPersonWould : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsAsAPersonWould, AndSaysHowSure) {
    const ReadCase& c = GetParam();
    const Detection detection = DetectTable(c.text, Builtin());
    if (c.kind) {
        EXPECT_EQ(detection.kind, *c.kind) << Hex(c.text);
    }
    if (!c.table.empty()) {
        ASSERT_FALSE(detection.tables.empty());
        EXPECT_EQ(detection.tables.front(), c.table);
    }
    EXPECT_EQ(detection.confidence >= kConfidentPercent, c.sure) << detection.confidence;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ReadsAsAPersonWould,
    ::testing::Values(
        // Letters only inside tags: an image's alt, a link's title, an entity's value.
        ReadCase{"AltAndTitle",
                 "<html><body><img alt=\"Po\xE8" "etak \x9A" "aka\" src=a.png>"
                 "<a title='Sljede\xE6" "a stranica' href=b.htm>&gt;</a></body></html>",
                 DetectedKind::kTable, std::string(names::kWindows1250), true},
        ReadCase{"EntityValues",
                 "<!ENTITY home.label \"Po\xE8" "etna stranica\">\n<!ENTITY save.label "
                 "\"Spremi \x9A" "to \x9E" "eli\x9A\">\n",
                 DetectedKind::kTable, std::string(names::kWindows1250), true},
        // Signs of UI files where they stand: a context's "|", placeables, accelerators.
        ReadCase{"CatalogueSigns",
                 Repeated("msgctxt \"Izbornik|Datoteka\"\nmsgid \"~Open {0}\"\nmsgstr "
                          "\"~Otvori {0} ko\xE8nicu\"\n\n",
                          6),
                 DetectedKind::kTable, std::string(names::kWindows1250), true},
        // References to other Latin letters are those letters: Italian, and one "æ".
        ReadCase{"OtherLatinReferences",
                 "<p>Perch&#232; &#232; cos&#236;? Caff&#232; e t&#232; alle tre. Mos&#232; "
                 "disse: &#232; vero, &#232; l&#224;, &#232; tardi, &#232; qui, &#232;.</p>",
                 DetectedKind::kNoLetters, "", false},
        ReadCase{"OneReference", "<p>Encyclop&#230;dia</p>", std::nullopt, "", false},
        // Real UTF-8 is UTF-8, whatever the ten letters say and however many signs; one
        // character of it is not sure.
        ReadCase{"Utf8CatalogueWithBars",
                 Repeated("msgctxt \"a|b\"\nmsgid \"x|y\"\nmsgstr \"c|d\"\n", 6) +
                     "msgstr \"ve\xC4\x87i\"\n",
                 DetectedKind::kUtf8, std::string(names::kRealUtf8), false},
        ReadCase{"Utf8WithoutTheLetters",
                 "<meta charset=UTF-8>\r\n<p>Caf\xC3\xA9 \xE2\x80\x94 5\xC2\xA0kn</p>\r\n",
                 DetectedKind::kUtf8, std::string(names::kRealUtf8), true},
        // A sign that another code page holds on a letter's byte is that sign: nine "©".
        ReadCase{"CopyrightSigns",
                 Repeated("<p>\xA9 2024 Ime Prezime</p>\n", 9) + "<p>Caf\xE9 i \xE8" "aj.</p>\n",
                 DetectedKind::kTable, std::string(names::kWindows1250), false},
        // One letter is never sure.
        ReadCase{"OneLetter", "Datoteka je ve\xE6" " otvorena.\n", DetectedKind::kTable,
                 std::string(names::kWindows1250), false},
        // CROSCII among markup and English: a word of Croatian is read.
        ReadCase{"CrosciiWordAmongMarkup",
                 "<ul><li class=\"home\"><a accesskey=\"h\" href=\"index.html\"><strong>Po~etak"
                 "</strong></a></li><li><a href=\"next.html\">Next: installing the system"
                 "</a></li></ul><p>Sljede}e poglavlje opisuje instalaciju.</p>\n",
                 DetectedKind::kTable, std::string(names::kCroscii), true},
        // Code, format directives, escapes, addresses and wiki links hold signs as signs.
        ReadCase{"SignsOfCode",
                 "<p>Naredba <code>grep -E 'a|b' ~/.bashrc</code> ispisuje retke.</p>\n"
                 "msgstr \"Preostalo karata: ~a\\n\\\"Dobro\\\"\"\n"
                 "\"text\": \"Poni\\u0161ti, vidi [[Posebno:Captcha/help|vise obavijesti]]\"\n"
                 "Put: C:\\WINDOWS\\TEMP, adresa http://primjer.hr/~ana/\n",
                 DetectedKind::kNoLetters, "", false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The page's own declaration: named, and said where the bytes say otherwise.
TEST(Detect, TheDeclarationIsEvidenceAndSaysWhereItLies) {
    const std::string body = Encode(Fixture("tail.txt"), names::kWindows1250);
    const Detection agrees =
        DetectTable("<meta charset=windows-1250>\n" + body, Builtin());
    EXPECT_EQ(agrees.declared, "windows-1250");
    EXPECT_FALSE(agrees.declaration_disagrees);
    const Detection lies = DetectTable(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n" + body, Builtin());
    EXPECT_EQ(lies.declared, "ISO-8859-2");
    EXPECT_EQ(lies.tables, std::vector<std::string>{std::string(names::kWindows1250)});
    EXPECT_TRUE(lies.declaration_disagrees);
    const Detection not_utf8 = DetectTable("<meta charset=\"utf-8\">\n" + body, Builtin());
    EXPECT_TRUE(not_utf8.declaration_disagrees);
    const Detection utf8 =
        DetectTable("Content-Type: text/plain; charset=cp1250\n" + Fixture("tail.txt"), Builtin());
    EXPECT_EQ(utf8.kind, DetectedKind::kUtf8);
    EXPECT_TRUE(utf8.declaration_disagrees);
    // Where one letter leaves two tables near, the declaration tips the reading.
    const std::string one = "<meta charset=ISO-8859-2>\n<p>\xA9" "ibenik</p>\n";
    EXPECT_EQ(DetectTable(one, Builtin()).tables,
              std::vector<std::string>{std::string(names::kIso88592)});
}

// ---- The table check: the harm a conversion would do ----

struct CheckCase {
    const char* name;
    std::string text;
    std::string_view old_table;
    std::string_view new_table;
    bool whole_page;
    ConversionVerdict verdict;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class JudgesTheHarm : public ::testing::TestWithParam<CheckCase> {};

TEST_P(JudgesTheHarm, OfTheConversionNotTheLabel) {
    const CheckCase& c = GetParam();
    const TableDetector detector(Builtin());
    const ConversionCheck check = detector.CheckConversion(
        c.text, ConversionJob{std::string(c.old_table), FindCodeTable(c.new_table, {}),
                              c.whole_page});
    EXPECT_EQ(check.verdict, c.verdict) << Hex(c.text) << " share " << check.old_table_share;
}

const std::string kCp1250Page =
    "<meta charset=windows-1250>\r\n<p>Ku\xE6" "a i \x9A" "e\xE6" "er, \x8E" "aba i \x9E" "ir, "
    "\xE8" "a\x9A" "a \x84" "vode\x93.</p>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Jobs, JudgesTheHarm,
    ::testing::Values(
        CheckCase{"Utf8IntoRealUtf8",
                  "<meta charset=UTF-8>\r\n<p>Caf\xC3\xA9 \xE2\x80\x94 5\xC2\xA0kn</p>\r\n",
                  names::kWindows1250, names::kRealUtf8, true, ConversionVerdict::kAlreadyUtf8},
        CheckCase{"Utf8QuotesInALetterJob",
                  "<p>\xE2\x80\x9E\xC5\xA0uma\xE2\x80\x9C i \xC5\xBE" "aba.</p>\r\n",
                  names::kWindows1250, names::kIso88592, false, ConversionVerdict::kHarmful},
        CheckCase{"Utf8LettersAJobCannotTouch", "<p>\xC4\x8D" "a\xC5\xA1" "a i \xC5\xBE" "aba</p>",
                  names::kWindows1250, names::kIso88592, false, ConversionVerdict::kHarmless},
        CheckCase{"Cp1250FromDos852", kCp1250Page, names::kDos852, names::kWindows1250, false,
                  ConversionVerdict::kHarmful},
        CheckCase{"Cp1250FromItsOwn", kCp1250Page, names::kWindows1250, names::kDos852, false,
                  ConversionVerdict::kHarmless},
        CheckCase{"Cp1250WholeFromIso", kCp1250Page, names::kIso88592, names::kRealUtf8, true,
                  ConversionVerdict::kHarmful},
        // Windows-1250 to ISO 8859-2 moves only Š š Ž ž: a page in ISO 8859-2 loses nothing.
        CheckCase{"IsoPageInALetterJobFromCp1250",
                  "<p>\xA9" "uma i \xB9" "kola, \xAE" "aba i \xBE" "ir, \xE8" "a\xB9" "a.</p>",
                  names::kWindows1250, names::kIso88592, false, ConversionVerdict::kHarmless},
        // A code page's job leaves references alone.
        CheckCase{"ReferencesInACodePageJob", "<p>Caff&#232; i ku&#263;a, \xE8" "aj.</p>",
                  names::kWindows1250, names::kIso88592, false, ConversionVerdict::kHarmless},
        // No letters, but signs another code page reads otherwise, in a whole page.
        CheckCase{"SignsInAWholePage",
                  Repeated("<p>\xA9 2024 \x84" "Tvrtka\x93 \x96 sva prava.</p>\r\n", 4),
                  names::kIso88592, names::kRealUtf8, true, ConversionVerdict::kHarmful},
        // ASCII signs that CROSCII would make letters, in a Windows-1250 page.
        CheckCase{"SignsInACrosciiJob",
                  Repeated("msgctxt \"Izbornik|Datoteka\"\nmsgstr \"Otvori {0} ko\xE8" "nicu\"\n", 4),
                  names::kCroscii, names::kWindows1250, false, ConversionVerdict::kHarmful},
        // One letter is too little to rule its own table out.
        CheckCase{"OneLetterOfItsOwn", "Datoteka je ve\x86" " otvorena.\n", names::kDos852,
                  names::kWindows1250, false, ConversionVerdict::kHarmless},
        CheckCase{"UnknownOldTable", kCp1250Page, "Nema takve", names::kIso88592, false,
                  ConversionVerdict::kHarmless}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
