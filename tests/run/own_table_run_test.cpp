// Real runs that take each file's own table ("Prepoznaj za svaku datoteku"): over a folder of
// pages in many tables each sure page is converted from its own table, a page already in the new
// table keeps its bytes and inode, an unsure or mixed page keeps its bytes with a row that says
// why, a page without letters has only its declaration moved; the plan by tables, the folder's
// server settings, the check run, the backups, the files prepared ahead and the large files
// streamed; and a second run changes nothing.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run/own_table.h"
#include "run_fixture.h"
#include "support/published_tables.h"
#include "tables/codepage.h"
#include "text/whole_page.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;
namespace names = table_names;

// Kept in UTF-8: In gives its bytes in a code page, and a page converted into real UTF-8 must
// contain it exactly as it stands here.
const std::string& kText = kTenLetterSentence;

// Makes both the pages before a run and the results expected after it, so the run is held to the
// bytes of this one conversion.
std::string In(CodePage page, const std::string& utf8) {
    return Utf8ToCodePage(utf8, page, LackingRule::kRefuse).text;
}

// Ends in a line end, so a rewrite has none to add, and the expected page is this same function
// called with the new charset and the new body.
std::string Page(const std::string& charset, const std::string& body) {
    return "<html><head><meta charset=" + charset + "></head>\r\n<body>" + body +
           "</body></html>\r\n";
}

class OwnTableRun : public RunFixture {
  protected:
    // The table is chosen first, because the search text is read from the table that the choice
    // fills in. For the own-table choice that text is empty, as the last test shows, which is why
    // the header has no search rows.
    OwnTableRun() {
        ChooseOld(std::string(names::kOwnTable));
        host.options.search_text = tables.from_table[0];
    }
    // Sets the new table and then takes the replacement text from it, in that order. A test calls
    // this before its run.
    void Into(std::string_view table) {
        ChooseNew(std::string(table));
        host.options.replace_text = tables.to_table[0];
    }
    // The site: one page of each kind.
    void WriteSite() {
        tree.Write("a.htm", Page("windows-1250", In(CodePage::kWindows1250, kText)));
        tree.Write("b.htm", Page("windows-1250", In(CodePage::kDos852, kText)));  // it lies
        tree.Write("c.htm", "<meta charset=\"utf-8\">\n" + kText);
        tree.Write("d.htm", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<p>Bez slova.</p>");
        // Byte B9 is š in ISO 8859-2, which agrees with the declaration; even so, a single letter
        // is too little evidence to convert the page.
        tree.Write("e.htm", Page("iso-8859-2", "\xB9uma"));  // one letter: never sure
        // The same sentence in two tables within one page: converting from either one would spoil
        // the other half, so the page has to stay.
        tree.Write("f.htm", Page("windows-1250",
                                 In(CodePage::kWindows1250, kText) + In(CodePage::kDos852, kText)));
        // The setting stands on the second line, and the row about it names that line.
        tree.Write(".htaccess", "# stranice\nAddDefaultCharset windows-1250\n");
    }
    Rows RunOnce() { return RunOnce(run); }
    // A run by another controller (another tuning) over the same host and tables.
    Rows RunOnce(RunController& controller) {
        // The host collects rows and messages from run to run; without this the returned list
        // would begin with those of the run before.
        host.log.clear();
        host.messages.clear();
        // The host has to point to the controller that is running, and goes back to the fixture's
        // own one afterwards. The log is returned as a copy, so a later run does not alter the
        // rows a test holds.
        host.controller = &controller;
        controller.Run();
        host.controller = &run;
        return host.log;
    }
    // A rewrite puts a new file in the place of the old one, so an unchanged inode shows that a
    // page was left alone, which equal bytes by themselves would not. EXPECT is used because
    // ASSERT needs a function that returns void.
    ino_t Inode(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(P(name).c_str(), &st), 0) << name;
        return st.st_ino;
    }
    // Looks up all six pages by name, so WriteSite must have run before.
    std::map<std::string, ino_t> Inodes() const {
        std::map<std::string, ino_t> inodes;
        for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm", "e.htm", "f.htm"})
            inodes[name] = Inode(name);
        return inodes;
    }
    std::string Row(const std::string& name, const std::string& note) const {
        return ByteRow(name) + " - " + note;
    }
};

// Compares the whole log after the header, so the order counts too: the server's setting, the
// pages by name, the number left alone, the summary by tables, the totals.
TEST_F(OwnTableRun, IntoRealUtf8EachPageFromItsOwnTableAndTheRestKeptWithTheirRows) {
    Into(names::kRealUtf8);
    WriteSite();
    const std::string unsure_before = tree.Read("e.htm");
    const std::string mixed_before = tree.Read("f.htm");
    const std::map<std::string, ino_t> before = Inodes();
    const Rows rows = RunOnce();

    EXPECT_EQ(tree.Read("a.htm"), Page("UTF-8", kText));
    EXPECT_EQ(tree.Read("b.htm"), Page("UTF-8", kText));
    EXPECT_EQ(tree.Read("c.htm"), "<meta charset=\"utf-8\">\n" + kText);
    EXPECT_EQ(tree.Read("d.htm"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>Bez slova.</p>");
    EXPECT_EQ(tree.Read("e.htm"), unsure_before);
    EXPECT_EQ(tree.Read("f.htm"), mixed_before);
    const std::map<std::string, ino_t> after = Inodes();
    for (const char* kept : {"c.htm", "e.htm", "f.htm"})
        EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
    // The counterpart to the loop above: a converted page does get another inode, so the
    // comparison can tell the two apart.
    EXPECT_NE(after.at("a.htm"), before.at("a.htm"));

    // After the header: an empty row, the two tables, the rule (no search text).
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1], "Prepoznaj za svaku datoteku => Pravi UTF-8");
    const std::vector<std::string> body(rows.begin() + 3, rows.end());
    // The totals row is set against itself here, because its byte count is not spelled out; its
    // beginning is checked separately below.
    EXPECT_EQ(body, (Rows{
                        P(".htaccess") +
                            " - poslužitelj svim stranicama mape najavljuje windows-1250 "
                            "(AddDefaultCharset, redak 2), a ne UTF-8: datoteka nije mijenjana, "
                            "promijenite je sami",
                        Row("a.htm", "iz tablice Windows CP-1250"),
                        Row("b.htm", "iz tablice MS DOS CP-852"),
                        Row("c.htm", "već u tablici Pravi UTF-8"),
                        Row("d.htm", "bez slova"),
                        P("e.htm") + " - nije promijenjena, nije sigurno u kojoj je tablici: "
                                     "ISO 8859-2 (88 %, 1 slovo)",
                        P("f.htm") + " - nije promijenjena: mješovito: Windows CP-1250 i MS DOS "
                                     "CP-852",
                        "Nije promijenjeno datoteka čija tablica nije sigurna ili su slova "
                        "mješovita: 2",
                        "Po tablicama (svaka datoteka iz svoje tablice):",
                        "Windows CP-1250: 1 datoteka (pretvoreno: 1)",
                        "MS DOS CP-852: 1 datoteka (pretvoreno: 1)",
                        "Pravi UTF-8: 1 datoteka (već u novoj tablici: 1)",
                        "bez slova: 1 datoteka (samo deklaracija: 1)",
                        "ISO 8859-2: 1 datoteka (nesigurno, bez promjene: 1)",
                        "mješovito: 1 datoteka (mješovito, bez promjene: 1)",
                        kRule,
                        rows[rows.size() - 3],
                        kRule,
                        "",
                    }));
    // The total of four takes in a, b, c and d. The page already in the new table is counted
    // although nothing was written, while the unsure and the mixed page are not.
    EXPECT_EQ(rows[rows.size() - 3].rfind("UKUPNO: 4 datoteke = ", 0), 0u) << rows[rows.size() - 3];
    EXPECT_EQ(tree.Read(".htaccess"), "# stranice\nAddDefaultCharset windows-1250\n");

    // Run twice, nothing changes: every page is in the new table now, or left as before.
    std::map<std::string, std::string> bytes;
    // Taken after the first run, so the second one is measured against the converted pages and not
    // against the originals.
    for (const auto& [name, inode] : after)
        bytes[name] = tree.Read(name);
    const Rows again = RunOnce();
    for (const auto& [name, inode] : Inodes()) {
        EXPECT_EQ(inode, after.at(name)) << name;
        EXPECT_EQ(tree.Read(name), bytes.at(name)) << name;
    }
    EXPECT_NE(std::find(again.begin(), again.end(), Row("a.htm", "već u tablici Pravi UTF-8")),
              again.end());
}

// The rows describe what a real run would do, so the sizes in them are those of the result, while
// the files on disk keep their old bytes.
TEST_F(OwnTableRun, TheCheckRunWritesNothingAndEndsWithThePlan) {
    Into(names::kRealUtf8);
    WriteSite();
    std::map<std::string, std::string> bytes;
    for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm", "e.htm", "f.htm"})
        bytes[name] = tree.Read(name);
    host.options.dry_run = true;
    const Rows rows = RunOnce();
    for (const auto& [name, old] : bytes)
        EXPECT_EQ(tree.Read(name), old) << name;
    // Asks whether a row occurs anywhere; the order of the rows is not tested here.
    const auto has = [&rows](const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    EXPECT_TRUE(has("Plan po tablicama (svaka datoteka iz svoje tablice):"));
    EXPECT_TRUE(has("Windows CP-1250: 1 datoteka (za pretvaranje: 1)"));
    EXPECT_TRUE(has(P("c.htm") + " - " + std::to_string(bytes.at("c.htm").size()) +
                    " Byte - provjera: već u tablici Pravi UTF-8, slova 0, tekstova 0, bez "
                    "promjene"));
    // The declaration shrinks from the ten characters of iso-8859-2 to the five of UTF-8, hence
    // five bytes less. That change counts as one text, with no letters.
    EXPECT_TRUE(has(P("d.htm") + " - " + std::to_string(bytes.at("d.htm").size() - 5) +
                    " Byte - provjera: bez slova, slova 0, tekstova 1"));
    ASSERT_GE(rows.size(), 4u);
    // The row about the server comes straight after the three rows of the header, before any page.
    EXPECT_NE(rows[3].find("AddDefaultCharset"), std::string::npos) << rows[3];
}

TEST_F(OwnTableRun, IntoACodePageTheLettersOfEachTableAndAPageInItKeepsItsBytes) {
    Into(names::kIso88592);
    tree.Write("a.htm", Page("windows-1250", In(CodePage::kWindows1250, kText)));
    tree.Write("b.htm", Page("IBM852", In(CodePage::kDos852, kText)));
    // Already ISO 8859-2, without a line end at its end: it gains none.
    const std::string latin2 = "<meta charset=latin2>" + In(CodePage::kIso88592, kText);
    tree.Write("c.htm", latin2);
    // The opposite direction: letters of two bytes in UTF-8 become single bytes, and the
    // declaration follows.
    tree.Write("u.htm", "<meta charset=utf-8>" + kText + "\r\n");
    const ino_t latin2_inode = Inode("c.htm");
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm"), Page("ISO-8859-2", In(CodePage::kIso88592, kText)));
    EXPECT_EQ(tree.Read("b.htm"), Page("ISO-8859-2", In(CodePage::kIso88592, kText)));
    EXPECT_EQ(tree.Read("c.htm"), latin2);
    EXPECT_EQ(Inode("c.htm"), latin2_inode);
    EXPECT_EQ(tree.Read("u.htm"),
              "<meta charset=ISO-8859-2>" + In(CodePage::kIso88592, kText) + "\r\n");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), Row("u.htm", "iz tablice Pravi UTF-8")),
              host.log.end());
}

TEST_F(OwnTableRun, BackupsOnlyOfThePagesChanged) {
    Into(names::kRealUtf8);
    WriteSite();
    // Read before the run, since the backup has to hold the page as it was.
    const std::string old_a = tree.Read("a.htm");
    host.options.backup_suffix = ".bak";
    RunOnce();
    EXPECT_EQ(tree.Read("a.htm.bak"), old_a);
    EXPECT_TRUE(tree.Exists("b.htm.bak"));
    EXPECT_TRUE(tree.Exists("d.htm.bak"));  // its declaration moved
    // These three are the pages the run leaves alone: one already converted, one unsure and one
    // mixed.
    for (const char* kept : {"c.htm.bak", "e.htm.bak", "f.htm.bak"})
        EXPECT_FALSE(tree.Exists(kept)) << kept;
}

// The same folder with files prepared ahead in step with the turns: the same rows and bytes,
// and the files prepared ahead used.
TEST_F(OwnTableRun, PreparedAheadAsAtTheirTurns) {
    Into(names::kRealUtf8);
    const auto write = [this] {
        WriteSite();
        for (int i = 0; i < 12; ++i) {
            // The pages alternate between two tables, and both kinds declare a third. A table
            // found for one page and carried over to its neighbour would show up in the bytes.
            tree.Write("g" + std::to_string(i) + ".htm",
                       Page("windows-1250",
                            In(i % 2 == 0 ? CodePage::kDos852 : CodePage::kIso88592, kText)));
        }
    };
    write();
    const Rows plain = RunOnce();
    std::map<std::string, std::string> plain_bytes;
    for (int i = 0; i < 12; ++i)
        plain_bytes["g" + std::to_string(i) + ".htm"] = tree.Read("g" + std::to_string(i) + ".htm");
    // The first run has converted the site, so it is written anew; otherwise the second run would
    // find finished pages and the rows could not be equal.
    write();
    RunController two_ahead(host, tables, Ahead(2, true));
    const Rows ahead = RunOnce(two_ahead);
    EXPECT_EQ(ahead, plain);
    for (const auto& [name, bytes] : plain_bytes)
        EXPECT_EQ(tree.Read(name), bytes) << name;
    // Without this the test would also pass if no file had been prepared ahead and both runs had
    // worked in the same way.
    EXPECT_GT(two_ahead.stats().prepared_used, 0);
}

// A large page in a table of letters alone goes as a stream from the table its start is in, with
// the bytes it has read whole.
TEST_F(OwnTableRun, ALargePageStreamedFromItsOwnTable) {
    Into(names::kWindows1250);
    std::string text;
    // Whole sentences are added until the size is reached, so the text does not end in the middle
    // of one.
    while (text.size() < 300000)
        text += In(CodePage::kDos852, kText) + "\r\n";
    tree.Write("big.txt", text);
    host.options.mask = "*.txt";
    RunOnce();
    const std::string whole = tree.Read("big.txt");
    // In Windows-1250 this letter is the byte E8, so a 9F in the result would be a letter left
    // unconverted.
    EXPECT_EQ(whole.find('\x9F'), std::string::npos);  // DOS 852's č
    // The first run has replaced the file, and the streamed run needs the same input again.
    tree.Write("big.txt", text);
    RunTuning streams = RunTuning::ForThisMachine();
    // A limit far below the 300000 bytes makes this page a stream, and chunks of 4096 cut it more
    // than seventy times, so letters and lines also meet the borders between chunks.
    streams.stream_above = 4096;
    streams.stream_chunk = 4096;
    RunController streaming(host, tables, streams);
    const Rows rows = RunOnce(streaming);
    EXPECT_EQ(tree.Read("big.txt"), whole);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        P("big.txt") + " - " + std::to_string(whole.size()) +
                            " Byte - iz tablice MS DOS CP-852"),
              rows.end());
}

TEST_F(OwnTableRun, APageLeftClaimingUtf8OverOtherBytesIsTold) {
    // Replaces the choice made in the fixture's constructor. The search text has to be read again
    // after it, because the one set there was the empty text of the own-table choice.
    ChooseOld(std::string(names::kWindows1250));
    host.options.search_text = tables.from_table[0];
    Into(names::kUnicodeUtf8);
    const std::string page = Page("windows-1250", "\x8A\x9A \xA9 \x84navodi\x93");
    const auto told = [](const Rows& rows) {
        return std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
            return row.find("deklarira UTF-8") != std::string::npos;
        });
    };
    // Without the table check the rows are those the run always gave.
    tree.Write("a.htm", page);
    EXPECT_FALSE(told(RunOnce()));
    host.options.table_check = true;
    // The run above has already converted this page, so it is written again for the run with the
    // check.
    tree.Write("a.htm", page);
    // Nothing but letters from 80 up: they become the references 352 and 353, plain ASCII and so
    // valid UTF-8. That is why the count at the end is 1 and not 2.
    tree.Write("b.htm", Page("windows-1250", "\x8A\x9A"));
    const Rows rows = RunOnce();
    EXPECT_EQ(tree.Read("b.htm"), Page("utf-8", "&#352;&#353;"));
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        P("a.htm") + " - deklarira UTF-8, a ima bajtove od 128 naviše koji nisu "
                                     "UTF-8 (Unicode UTF-8 mijenja samo slova; cijelu stranicu "
                                     "pretvara Pravi UTF-8)"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "Datoteka koje deklariraju UTF-8, a nisu ispravan UTF-8: 1 (cijelu "
                        "stranicu pretvara Pravi UTF-8)"),
              rows.end());
}

TEST(OwnTableSelection, NoLettersOfItsOwnAndNoSearchText) {
    TableState tables;
    // The default choice comes first, so the test shows that choosing the own table replaces the
    // letters selected before it.
    SelectDefaultTables(tables, true);
    const SelectionView view = SelectOldTable(tables, names::kOwnTable, true);
    EXPECT_EQ(view.preview, kOwnTablePreview);
    EXPECT_EQ(view.box_text, "");
    // One empty entry and not an empty list: entry 0 is the search text, and the fixture above
    // reads it by index.
    EXPECT_EQ(tables.from_table, CodeTable{""});
}

}  // namespace
}  // namespace velmora::testing
