// Real runs with "Pravi UTF-8" on one side: whole pages to UTF-8 and back over real files, the
// charset declaration moving in the new bytes, the references of HTML pages, the files left as
// they were with their rows and messages, the byte order mark, the check run and the backups, and the
// ten-letter pairs that stay as they were.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "tables/codepage.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kUtf8Table = "Pravi UTF-8";

std::string ReadTextFixture(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEXT_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte from 128 to 255, sixteen to a line, with LF line ends: no CR LF at the end, which
// a whole page must not gain.
std::string HighBytes() {
    std::string bytes;
    for (int b = 128; b < 256; ++b) {
        bytes += static_cast<char>(b);
        if (b % 16 == 15)
            bytes += '\n';
    }
    return bytes;
}

class WholePageRun : public RunFixture {
  protected:
    // Both tables chosen as the window chooses them: the boxes take their headers.
    void Choose(const std::string& old_name, const std::string& new_name) {
        ChooseOld(old_name);
        ChooseNew(new_name);
        host.options.search_text = tables.from_table[0];
        host.options.replace_text = tables.to_table[0];
    }
    void RunOnce() {
        host.log.clear();
        host.messages.clear();
        run.Run();
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const Shown& shown : host.messages)
            texts.push_back(shown.text);
        return texts;
    }
};

struct PageCase {
    const char* table;
    std::string header;  // the table's charset declaration, or empty
    // Bytes of the page and their UTF-8, written out here: 80, A9 and the last byte, FF.
    std::string samples;
    std::string samples_utf8;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.table;
}

class EveryByteRoundTrip : public WholePageRun, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EveryByteRoundTrip, ToUtf8AndBackGivesTheSameBytes) {
    const PageCase& c = GetParam();
    const std::string meta = c.header.empty() ? "" : "<meta " + c.header + ">\n";
    const std::string page = meta + HighBytes() + "|" + c.samples;
    tree.Write("all.htm", page);

    Choose(c.table, kUtf8Table);
    RunOnce();
    EXPECT_TRUE(host.messages.empty()) << MessageTexts().front();
    const std::string utf8 = tree.Read("all.htm");
    const std::string new_meta = c.header.empty() ? "" : "<meta charset=UTF-8>\n";
    ASSERT_EQ(utf8.substr(0, new_meta.size()), new_meta);
    // Each of the 128 bytes, and the three samples, a character of two or three bytes; no
    // byte order mark.
    const auto leads = std::count_if(utf8.begin(), utf8.end(),
                                     [](char b) { return static_cast<unsigned char>(b) >= 0xC0; });
    EXPECT_EQ(leads, 131);
    EXPECT_NE(utf8.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(utf8.substr(utf8.size() - c.samples_utf8.size()), c.samples_utf8);
    EXPECT_EQ(host.FileRows(),
              (Rows{P("all.htm") + " - " + std::to_string(utf8.size()) + " Byte"}));

    Choose(kUtf8Table, c.table);
    RunOnce();
    EXPECT_TRUE(host.messages.empty()) << MessageTexts().front();
    EXPECT_EQ(tree.Read("all.htm"), page);
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryByteRoundTrip,
                         ::testing::Values(PageCase{"Windows CP-1250", "charset=windows-1250",
                                                    "\x80\xA9\xFF", "\xE2\x82\xAC\xC2\xA9\xCB\x99"},
                                           PageCase{"ISO 8859-2", "charset=ISO-8859-2",
                                                    "\x80\xA9\xFF", "\xC2\x80\xC5\xA0\xCB\x99"},
                                           PageCase{"MS DOS CP-852", "", "\x80\xA9\xFF",
                                                    "\xC3\x87\xC4\x99\xC2\xA0"}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.index == 0   ? "Windows1250"
                                                : info.index == 1 ? "Iso88592"
                                                                  : "Dos852");
                         });

TEST_F(WholePageRun, CroatianTextSurvivesTheRoundTripThroughWindows1250) {
    const std::string text = ReadTextFixture("croatian_messages.txt");
    ASSERT_GT(text.size(), 400u);
    tree.Write("poruke.txt", text);
    host.options.mask = "*.txt";

    Choose(kUtf8Table, "Windows CP-1250");
    RunOnce();
    EXPECT_TRUE(host.messages.empty());
    const std::string page = tree.Read("poruke.txt");
    EXPECT_LT(page.size(), text.size());
    EXPECT_NE(page.find("prihva\xE6"
                        "a"),
              std::string::npos);  // ć as its byte

    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("poruke.txt"), text);
}

TEST_F(WholePageRun, WhatTheCodePageLacksBecomesAReferenceInHtmlAndKeepsOtherFilesAsTheyWere) {
    const std::string text = ReadTextFixture("croatian_messages.txt");
    tree.Write("a.htm", text);
    tree.Write("b.txt", text);
    tree.Write("c.php",
               "\xE2\x80\x9E"
               "da\xE2\x80\x9C \xE2\x82\xAC");  // „da“ €
    host.options.mask = "*.htm;*.txt;*.php";

    Choose(kUtf8Table, "ISO 8859-2");
    RunOnce();
    // The HTML pages: „ and “ (and €) as decimal references, the letters as their bytes.
    const std::string page = tree.Read("a.htm");
    const std::string start =
        "&#8222;:&#8220; ne prihva\xE6"
        "a nikakve adrese\nnaredba &#8222;";
    EXPECT_EQ(page.substr(0, start.size()), start);
    EXPECT_EQ(tree.Read("c.php"), "&#8222;da&#8220; &#8364;");
    // The other file: as it was, and a message naming it, the character and its place.
    EXPECT_EQ(tree.Read("b.txt"), text);
    EXPECT_EQ(MessageTexts(),
              (Rows{P("b.txt") + ": Kodna stranica ISO 8859-2 nema znak U+201E (redak 1, "
                                 "stupac 1, bajt 0 brojeći od 0). Datoteka nije promijenjena."}));
    EXPECT_EQ(host.messages.front().icon, MessageIcon::kError);
    // The level goes on past it: the pages after it have their rows, it has one that says why,
    // and it is counted apart from the files done.
    Rows rows = host.FileRows();
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(),
                         P("b.txt") + " - nije promijenjena: Kodna stranica ISO 8859-2 nema znak "
                                      "U+201E (redak 1, stupac 1, bajt 0 brojeći od 0)"),
              1);
    EXPECT_EQ(run.file_count(), 2);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                        "Nije promijenjeno datoteka koje se ne mogu pretvoriti cijele: 1"),
              host.log.end());
}

TEST_F(WholePageRun, BytesThatAreNotUtf8LeaveTheFileAsItWasWithThePlace) {
    const std::string broken = "<p>Dobar dan\r\nna\xC5 ulici</p>\r\n";  // a lead byte alone
    tree.Write("a.htm", broken);
    tree.Write("b.htm",
               "<p>\xC5\xBE"
               "aba</p>");

    Choose(kUtf8Table, "Windows CP-1250");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), broken);
    EXPECT_EQ(MessageTexts(),
              (Rows{P("a.htm") + ": Datoteka nije ispravan UTF-8: neispravan niz bajtova (redak 2, "
                                 "stupac 3, bajt 16 brojeći od 0). Datoteka nije promijenjena."}));
    EXPECT_EQ(tree.Read("b.htm"),
              "<p>\x9E"
              "aba</p>");
}

TEST_F(WholePageRun, AByteOrderMarkIsDroppedForACodePageAndNeverAdded) {
    tree.Write("a.htm",
               "\xEF\xBB\xBF\xC4\x8C"
               "a\xC4\x8D"
               "a");
    Choose(kUtf8Table, "Windows CP-1250");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"),
              "\xC8"
              "a\xE8"
              "a");
    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"),
              "\xC4\x8C"
              "a\xC4\x8D"
              "a");
}

TEST_F(WholePageRun, TheCharsetDeclarationIsReplacedInTheNewBytes) {
    // Found without regard to letter case, as in any run; the page's Š is the byte 8A.
    tree.Write("a.htm", "<meta content=\"text/html; CHARSET=Windows-1250\">\x8A");
    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta content=\"text/html; charset=UTF-8\">\xC5\xA0");

    // Off: the page is converted, its declaration stays.
    tree.Write("a.htm", "<meta charset=windows-1250>\x8A");
    host.options.search_replace = false;
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=windows-1250>\xC5\xA0");
}

TEST_F(WholePageRun, OtherTablesGoToUtf8ByTheirLettersAndWindows1250) {
    // Symbolic tags: &#200; is Č; the byte E9 (é) is read as Windows-1250.
    tree.Write("a.htm", "<meta charset=windows-1250>&#200;&#240;\xE9");
    Choose("Symbolic HTML tags", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=UTF-8>\xC4\x8C\xC4\x90\xC3\xA9");
    // And back the same way.
    Choose(kUtf8Table, "Symbolic HTML tags");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=windows-1250>&#200;&#240;\xE9");

    // References of "Unicode UTF-8": the letters, and € back and forth as the byte 80.
    tree.Write("a.htm", "\xC4\x8C\xE2\x82\xAC");
    Choose(kUtf8Table, "Unicode UTF-8");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "&#268;\x80");
    Choose("Unicode UTF-8", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "\xC4\x8C\xE2\x82\xAC");
}

TEST_F(WholePageRun, ACheckRunCountsTheCharactersAndShowsTheRefusalsAndWritesNothing) {
    tree.Write("a.htm", "<meta charset=windows-1250>\x8A\x9A x \x80");
    tree.Write("b.htm", "plain");
    tree.Write("c.txt", "\xC5\xA0\xE2\x82\xAC");
    host.options.mask = "*.htm";
    host.options.dry_run = true;

    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    const std::string converted = "<meta charset=UTF-8>\xC5\xA0\xC5\xA1 x \xE2\x82\xAC";
    EXPECT_EQ(host.FileRows(),
              (Rows{P("a.htm") + " - " + std::to_string(converted.size()) +
                        " Byte - provjera: slova 3, tekstova 1",
                    P("b.htm") + " - 5 Byte - provjera: slova 0, tekstova 0, bez promjene"}));
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=windows-1250>\x8A\x9A x \x80");

    host.options.mask = "*.txt";
    Choose(kUtf8Table, "ISO 8859-2");
    RunOnce();
    EXPECT_EQ(MessageTexts(),
              (Rows{P("c.txt") + ": Kodna stranica ISO 8859-2 nema znak U+20AC (redak 1, "
                                 "stupac 2, bajt 2 brojeći od 0). Datoteka nije promijenjena."}));
    EXPECT_EQ(host.FileRows(),
              (Rows{P("c.txt") + " - nije promijenjena: Kodna stranica ISO 8859-2 nema znak "
                                 "U+20AC (redak 1, stupac 2, bajt 2 brojeći od 0)"}));
    EXPECT_EQ(run.file_count(), 0);
    EXPECT_EQ(tree.Read("c.txt"), "\xC5\xA0\xE2\x82\xAC");
}

TEST_F(WholePageRun, TheBackupKeepsTheOldBytes) {
    const std::string page = "<meta charset=windows-1250>\x8A";
    tree.Write("a.htm", page);
    host.options.backup_suffix = ".bak";
    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=UTF-8>\xC5\xA0");
    EXPECT_EQ(tree.Read("a.htm.bak"), page);
}

TEST_F(WholePageRun, FilesPreparedAheadGetTheSameBytes) {
    const std::string page = "<meta charset=windows-1250>" + HighBytes();
    for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"})
        tree.Write(name, page);
    tree.Write("e.htm", "\xC5\xA0");  // already UTF-8 read as Windows-1250: Ĺ and NBSP
    run.set_prepare_ahead(2);
    run.set_prepare_in_step(true);
    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_TRUE(host.messages.empty());
    const std::string first = tree.Read("a.htm");
    for (const char* name : {"b.htm", "c.htm", "d.htm"})
        EXPECT_EQ(tree.Read(name), first) << name;
    EXPECT_EQ(tree.Read("e.htm"), "\xC4\xB9\xC2\xA0");
    EXPECT_EQ(host.FileRows().size(), 5u);
}

// ---- The whole-page mode between two code pages ----

// Every byte, 0 to 255, sixteen to a line.
std::string EveryByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// The bytes of a page of `from` as an HTML page of `to` holds them, from the tables alone.
std::string InHtmlOf(const std::string& bytes, CodePage from, CodePage to) {
    std::string out;
    for (const char b : bytes) {
        const char32_t c = CodePageToUnicode(from, static_cast<unsigned char>(b));
        if (const std::optional<unsigned char> byte = UnicodeToCodePage(to, c))
            out += static_cast<char>(*byte);
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
    return out;
}

struct PagePair {
    CodePage from;
    CodePage to;
};

void PrintTo(const PagePair& pair, std::ostream* out) {
    *out << CodePageTableName(pair.from) << " => " << CodePageTableName(pair.to);
}

class EveryBytePairRoundTrip : public WholePageRun,
                               public ::testing::WithParamInterface<PagePair> {};

TEST_P(EveryBytePairRoundTrip, ThereAndBackGivesTheSameBytes) {
    const std::string from(CodePageTableName(GetParam().from));
    const std::string to(CodePageTableName(GetParam().to));
    Choose(from, to);
    const std::string old_header = host.options.search_text;
    const std::string new_header = host.options.replace_text;
    // The declaration where both tables have one (DOS 852 has none).
    const bool declared = !old_header.empty() && !new_header.empty();
    const std::string page = (declared ? "<meta " + old_header + ">\n" : "") + EveryByte();
    tree.Write("all.htm", page);
    host.options.whole_page = true;

    RunOnce();
    EXPECT_TRUE(host.messages.empty()) << MessageTexts().front();
    const std::string there = tree.Read("all.htm");
    const std::string expected = (declared ? "<meta " + new_header + ">\n" : "") +
                                 InHtmlOf(EveryByte(), GetParam().from, GetParam().to);
    EXPECT_EQ(there, expected);  // written as converted: no CR LF after it
    EXPECT_EQ(host.FileRows(),
              (Rows{P("all.htm") + " - " + std::to_string(there.size()) + " Byte"}));

    Choose(to, from);
    RunOnce();
    EXPECT_TRUE(host.messages.empty()) << MessageTexts().front();
    EXPECT_EQ(tree.Read("all.htm"), page);
}

INSTANTIATE_TEST_SUITE_P(CodePagePairs, EveryBytePairRoundTrip,
                         ::testing::Values(PagePair{CodePage::kWindows1250, CodePage::kIso88592},
                                           PagePair{CodePage::kIso88592, CodePage::kWindows1250},
                                           PagePair{CodePage::kWindows1250, CodePage::kDos852},
                                           PagePair{CodePage::kDos852, CodePage::kWindows1250},
                                           PagePair{CodePage::kIso88592, CodePage::kDos852},
                                           PagePair{CodePage::kDos852, CodePage::kIso88592}),
                         [](const ::testing::TestParamInfo<PagePair>& info) {
                             const auto name = [](CodePage page) {
                                 return std::string(page == CodePage::kWindows1250 ? "Windows1250"
                                                    : page == CodePage::kIso88592  ? "Iso88592"
                                                                                   : "Dos852");
                             };
                             return name(info.param.from) + "To" + name(info.param.to);
                         });

TEST_F(WholePageRun, TheRealPageKeepsItsSignsThroughIso88592AndDos852) {
    const std::string page = ReadTextFixture("poruke_cp1250.htm");
    ASSERT_NE(page.find("charset=windows-1250"), std::string::npos);
    host.options.whole_page = true;
    host.options.mask = "*.htm;*.txt";

    tree.Write("poruke.htm", page);
    Choose("Windows CP-1250", "ISO 8859-2");
    RunOnce();
    EXPECT_TRUE(host.messages.empty());
    const std::string iso = tree.Read("poruke.htm");
    // „ “ – € © as references, the letters as ISO 8859-2 writes them, the declaration moved.
    for (const char* part :
         {"charset=ISO-8859-2\"",
          "<p>&#8222;:&#8220; ne prihva\xE6"
          "a",
          "oko 450. &#8211; 1100.", "Copyright &#169; %s", "<td>&#8364;</td>",
          "\xC8\xE8 \xC6\xE6 \xD0\xF0 \xA9\xB9 \xAE\xBE</p>\r\n</body></html>\r\n"}) {
        EXPECT_NE(iso.find(part), std::string::npos) << part;
    }
    Choose("ISO 8859-2", "Windows CP-1250");
    RunOnce();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tree.Read("poruke.htm"), page);

    // Through DOS 852 too, which has no declaration to move: the page keeps its own.
    Choose("Windows CP-1250", "MS DOS CP-852");
    host.options.search_replace = false;
    RunOnce();
    const std::string dos = tree.Read("poruke.htm");
    EXPECT_NE(dos.find("&#8222;:&#8220;"), std::string::npos);
    EXPECT_NE(dos.find("\xAC\x9F \x8F\x86 \xD1\xD0 \xE6\xE7 \xA6\xA7"), std::string::npos);
    Choose("MS DOS CP-852", "Windows CP-1250");
    host.options.search_replace = false;
    RunOnce();
    EXPECT_EQ(tree.Read("poruke.htm"), page);

    // The same text in a file that is not HTML: left as it was, with the first sign it cannot
    // hold and its place.
    tree.Write("poruke.txt", page);
    host.options.mask = "*.txt";
    Choose("Windows CP-1250", "ISO 8859-2");
    RunOnce();
    EXPECT_EQ(tree.Read("poruke.txt"), page);
    EXPECT_EQ(MessageTexts(), (Rows{P("poruke.txt") +
                                    ": Kodna stranica ISO 8859-2 nema znak U+201E (redak 5, "
                                    "stupac 4, bajt " +
                                    std::to_string(page.find('\x84')) +
                                    " brojeći od 0). Datoteka nije promijenjena."}));
}

TEST_F(WholePageRun, AReferenceThePageHeldToASignOfItsOwnPageComesBackAsTheByte) {
    // Windows-1250 holds „ as 84: the page's own &#8222; goes to ISO 8859-2 as it is, and on the
    // way back it is a reference that the pass from ISO 8859-2 makes, so it becomes 84.
    tree.Write("a.htm", "&#8222;\x84 &#x201E;");
    host.options.whole_page = true;
    host.options.search_replace = false;
    Choose("Windows CP-1250", "ISO 8859-2");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "&#8222;&#8222; &#x201E;");
    Choose("ISO 8859-2", "Windows CP-1250");
    host.options.search_replace = false;
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "\x84\x84 &#x201E;");
}

TEST_F(WholePageRun, TheCheckRunOfTheTenLetterJobReportsThePagesItWouldLeaveMisread) {
    // „da“ – 5 €, then © and ®, which ISO 8859-2 would read as Š and Ž.
    const std::string signs =
        "<meta charset=windows-1250>\n\x84"
        "da\x93 \x96 5 \x80\n\xA9\xAE \xC8";
    const std::string letters =
        "<meta charset=windows-1250>\n\x8A"
        "uma \xC8";
    tree.Write("a.htm", signs);
    tree.Write("b.htm", letters);
    host.options.dry_run = true;
    Choose("Windows CP-1250", "ISO 8859-2");
    RunOnce();
    const std::string misread =
        P("a.htm") +
        " - provjera: znakova koji bi u tablici ISO 8859-2 postali drugi znak ili nijedan: 6 "
        "(prvi U+201E, redak 2, stupac 1, bajt 28 brojeći od 0)";
    const Rows rows = host.FileRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], misread);
    EXPECT_EQ(rows[2].find(" - provjera: znakova"), std::string::npos);  // b.htm: letters only
    EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                        "Datoteka sa znakovima koji bi u novoj tablici postali drugi znak ili "
                        "nijedan: 1 (cijela stranica ih čuva)"),
              host.log.end());
    EXPECT_EQ(tree.Read("a.htm"), signs);

    // The check run of the whole-page mode: nothing would be misread.
    host.options.whole_page = true;
    RunOnce();
    for (const std::string& row : host.log)
        EXPECT_EQ(row.find("drugi znak ili nijedan"), std::string::npos) << row;
    EXPECT_EQ(host.FileRows().size(), 2u);

    // The real run of the ten-letter job: its rows as always, none of the check's.
    host.options.whole_page = false;
    host.options.dry_run = false;
    RunOnce();
    for (const std::string& row : host.log)
        EXPECT_EQ(row.find("drugi znak ili nijedan"), std::string::npos) << row;
    EXPECT_EQ(tree.Read("a.htm"),
              "<meta charset=ISO-8859-2>\n\x84"
              "da\x93 \x96 5 \x80\n\xA9\xAE \xC8\r\n");
}

// Pairs without "Pravi UTF-8" on exactly one side keep the ten-letter pass and its pieces: the
// CR LF after the last piece, the bytes that are no letter left as they stand.
TEST_F(WholePageRun, OtherPairsKeepTheTenLetterPass) {
    tree.Write("a.htm", "\xC4\x8C\xE2\x82\xAC");
    Choose(kUtf8Table, kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "\xC4\x8C\xE2\x82\xAC\r\n");

    // Without the letters the page is not converted: the search and replacement alone.
    tree.Write("a.htm", "<meta charset=windows-1250>\x8A\xE9");
    host.options.convert_letters = false;
    Choose("Windows CP-1250", kUtf8Table);
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), "<meta charset=UTF-8>\x8A\xE9\r\n");
}

}  // namespace
}  // namespace velmora::testing
