// What a run that takes each file's own table says: each file's row, the files it leaves, the
// plan by tables it ends with, and the rows of a folder's server settings and of a page that
// claims UTF-8 falsely.
#include "run/own_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "tables/code_table.h"
#include "text/pieces.h"

namespace velmora {
namespace {

namespace names = table_names;

// Builds a choice by hand, as if detection had already run, so the tests need no files. A left
// file's reason and tables come from the kind and tables arguments, since its own table name stays
// empty. Confidence and letters are fixed filler: none of the rows expected below shows 80 or
// takes its letter count from the 3.
OwnTableChoice Choice(OwnVerdict verdict, std::string_view table = {},
                      DetectedKind kind = DetectedKind::kTable,
                      std::vector<std::string> tables = {}) {
    OwnTableChoice choice;
    choice.verdict = verdict;
    choice.table = std::string(table);
    choice.detection.kind = kind;
    choice.detection.tables = std::move(tables);
    choice.detection.confidence = 80;
    choice.detection.letters = 3;
    return choice;
}

struct CountCase {
    const char* label;
    long long count;
    const char* text;
};

class FileCountTest : public ::testing::TestWithParam<CountCase> {};

// In Croatian the form for one and the form for five or more are both spelled "datoteka", so the
// check that matters is which numbers get "datoteke".
TEST_P(FileCountTest, TheNounAgreesWithTheNumber) {
    EXPECT_EQ(run_texts::FileCount(GetParam().count), GetParam().text);
}

// Numbers ending in 2 to 4 take "datoteke", except those whose last two digits are 12 to 14. So 22
// gives "22 datoteke", while 112 ends in 2 but has 12 as its last two digits and gives "112
// datoteka". Testing the last digit alone would fail on 12, 14 and 112.
INSTANTIATE_TEST_SUITE_P(Numbers, FileCountTest,
                         ::testing::Values(CountCase{"one", 1, "1 datoteka"},
                                           CountCase{"two", 2, "2 datoteke"},
                                           CountCase{"four", 4, "4 datoteke"},
                                           CountCase{"five", 5, "5 datoteka"},
                                           CountCase{"eleven", 11, "11 datoteka"},
                                           CountCase{"twelve", 12, "12 datoteka"},
                                           CountCase{"fourteen", 14, "14 datoteka"},
                                           CountCase{"twenty one", 21, "21 datoteka"},
                                           CountCase{"twenty two", 22, "22 datoteke"},
                                           CountCase{"hundred twelve", 112, "112 datoteka"},
                                           CountCase{"zero", 0, "0 datoteka"}),
                         velmora::testing::ByLabel{});

TEST(OwnTableRows, EachFileSaysWhereItsTableWasFound) {
    EXPECT_EQ(run_texts::OwnFileRow("/s/a.htm", 120, Choice(OwnVerdict::kConvert, names::kDos852)),
              "/s/a.htm - 120 Byte - iz tablice MS DOS CP-852");
    EXPECT_EQ(
        run_texts::OwnFileRow("/s/b.htm", 7, Choice(OwnVerdict::kAlreadyNew, names::kRealUtf8)),
        "/s/b.htm - 7 Byte - već u tablici Pravi UTF-8");
    EXPECT_EQ(run_texts::OwnFileRow("/s/c.htm", 9, Choice(OwnVerdict::kNoLetters)),
              "/s/c.htm - 9 Byte - bez slova");
    // The letter and text counts are the caller's arguments 4 and 1, not the 3 letters in the
    // choice's detection. The flag after them adds "bez promjene" at the end of the row, as the
    // second case shows.
    EXPECT_EQ(run_texts::OwnCheckRow("/s/a.htm", 120, 4, 1, false,
                                     Choice(OwnVerdict::kConvert, names::kIso88592)),
              "/s/a.htm - 120 Byte - provjera: iz tablice ISO 8859-2, slova 4, tekstova 1");
    EXPECT_EQ(run_texts::OwnCheckRow("/s/b.htm", 7, 0, 0, true,
                                     Choice(OwnVerdict::kAlreadyNew, names::kRealUtf8)),
              "/s/b.htm - 7 Byte - provjera: već u tablici Pravi UTF-8, slova 0, tekstova 0, "
              "bez promjene");
}

TEST(OwnTableRows, AFileLeftSaysWhy) {
    // The reason after the colon follows the detection's kind, here no letters, while the
    // candidates come from rivals. They keep their order, with commas between them and "ili"
    // before the last.
    OwnTableChoice unsure = Choice(OwnVerdict::kUnsure, {}, DetectedKind::kNoLetters);
    unsure.rivals = {std::string(names::kWindows1250), std::string(names::kIso88592),
                     std::string(names::kDos852)};
    EXPECT_EQ(run_texts::OwnLeftRow("/s/a.htm", unsure),
              "/s/a.htm - nije promijenjena, nije sigurno u kojoj je tablici: bez slova; "
              "moguće: Windows CP-1250, ISO 8859-2 ili MS DOS CP-852");
    OwnTableChoice mixed =
        Choice(OwnVerdict::kMixed, {}, DetectedKind::kMixed, {std::string(names::kWindows1250)});
    // A mixed row needs both lists: the table in detection.tables and the one in mixed_with are
    // joined by "i".
    mixed.detection.mixed_with = {std::string(names::kDos852)};
    EXPECT_EQ(run_texts::OwnLeftRow("/s/b.htm", mixed),
              "/s/b.htm - nije promijenjena: mješovito: Windows CP-1250 i MS DOS CP-852");
    EXPECT_EQ(run_texts::OwnLeftCountRow(2),
              "Nije promijenjeno datoteka čija tablica nije sigurna ili su slova mješovita: 2");
}

TEST(OwnTablePlan, CountsEachTableFoundAndWhatBecameOfIt) {
    OwnTablePlan plan;
    EXPECT_TRUE(plan.empty());
    // With nothing added even the heading is left out, so a run without files prints no plan.
    EXPECT_TRUE(plan.Rows(true).empty());
    plan.Add(Choice(OwnVerdict::kConvert, names::kWindows1250));
    plan.Add(Choice(OwnVerdict::kAlreadyNew, names::kRealUtf8));
    plan.Add(Choice(OwnVerdict::kConvert, names::kWindows1250));
    // An unsure choice names no table, so it is counted under the first table its detection found.
    // That puts it in the Windows CP-1250 row: 2 to convert and 1 unsure make 3 files.
    plan.Add(
        Choice(OwnVerdict::kUnsure, {}, DetectedKind::kTable, {std::string(names::kWindows1250)}));
    plan.Add(Choice(OwnVerdict::kNoLetters));
    plan.Add(Choice(OwnVerdict::kMixed, {}, DetectedKind::kMixed));
    plan.Add(Choice(OwnVerdict::kConvert, names::kDos852));
    // A page the conversion then refused keeps its bytes: it is counted as left.
    plan.Unadd(Choice(OwnVerdict::kConvert, names::kDos852));
    // Rows stand in the order in which their tables were first added. Taking back the DOS 852
    // choice does not remove its row: the total stays 1 and the file moves from "za pretvaranje"
    // to "bez promjene".
    EXPECT_EQ(plan.Rows(true),
              (std::vector<std::string>{
                  "Plan po tablicama (svaka datoteka iz svoje tablice):",
                  "Windows CP-1250: 3 datoteke (za pretvaranje: 2; nesigurno, bez promjene: 1)",
                  "Pravi UTF-8: 1 datoteka (već u novoj tablici: 1)",
                  "bez slova: 1 datoteka (samo deklaracija: 1)",
                  "mješovito: 1 datoteka (mješovito, bez promjene: 1)",
                  "MS DOS CP-852: 1 datoteka (bez promjene: 1)",
              }));
    // Once the run is done, only the wording of converted files changes, from "za pretvaranje" to
    // "pretvoreno". Index 1 is the first table's row, as row 0 is the heading.
    EXPECT_EQ(plan.Rows(false)[1],
              "Windows CP-1250: 3 datoteke (pretvoreno: 2; nesigurno, bez promjene: 1)");
}

TEST(OwnTableRows, ServerSettingsAndFalseUtf8) {
    EXPECT_EQ(run_texts::ServerCharsetRow("/s/.htaccess", "AddDefaultCharset", "windows-1250", 2,
                                          "UTF-8"),
              "/s/.htaccess - poslužitelj svim stranicama mape najavljuje windows-1250 "
              "(AddDefaultCharset, redak 2), a ne UTF-8: datoteka nije mijenjana, promijenite je "
              "sami");
    EXPECT_EQ(run_texts::FalseUtf8Row("/s/a.htm"),
              "/s/a.htm - deklarira UTF-8, a ima bajtove od 128 naviše koji nisu UTF-8 (Unicode "
              "UTF-8 mijenja samo slova; cijelu stranicu pretvara Pravi UTF-8)");
    EXPECT_EQ(run_texts::FalseUtf8CountRow(3),
              "Datoteka koje deklariraju UTF-8, a nisu ispravan UTF-8: 3 (cijelu stranicu "
              "pretvara Pravi UTF-8)");
}

// The levels' programs: each file's own table into the new one, whole pages into Pravi UTF-8,
// a page in the new table kept as it is, the declarations moved to the new table's name.
class OwnTableProgramsTest : public ::testing::Test {
  protected:
    // Fills the fixture's to_ as well as returning the level, so both describe the same new table.
    // The name must be one FindCodeTable knows, since its result is dereferenced at once. Entry 0
    // is the text of search and replace, not a letter.
    OwnTablePrograms::Level LevelInto(std::string_view table, bool whole_page = false) {
        to_ = *FindCodeTable(table, custom_);
        to_[0] = "";
        OwnTablePrograms::Level level;
        level.plan.convert_letters = true;
        level.plan.search_replace = true;
        level.new_table = std::string(table);
        level.whole_page = whole_page;
        return level;
    }
    // The whole page of a program that converts pages, or its one piece.
    static std::string Convert(LevelProgram& program, const std::string& text) {
        // The program itself decides which path applies, so a test can pass it any program that
        // For returned.
        if (program.converts_pages()) {
            const WholePageResult result =
                ConvertWholeFile(text, "a.htm", PieceRecipe{true, false}, program, nullptr);
            // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
            // cannot stand in a function that returns a string.
            EXPECT_TRUE(result.converted());
            return result.text;
        }
        // The conversion gets a copy it may change. Its result is a view of bytes held elsewhere,
        // so it is copied into a string before bytes and own go out of scope.
        std::string bytes = text;
        std::deque<std::string> own;
        return std::string(ConvertPieceAt(bytes, PieceSpan{0, bytes.size()},
                                          PieceRecipe{true, false}, program, own));
    }
    // Members of the fixture, so they outlive the programs each test body builds from them.
    CustomTables custom_;
    CodeTable to_;
};

TEST_F(OwnTableProgramsTest, IntoRealUtf8EachFileFromItsOwnTableAndAPageInItKept) {
    OwnTablePrograms programs(LevelInto(names::kRealUtf8), to_, custom_);
    // The level was made with whole_page false: a new table of real UTF-8 turns it on by itself.
    EXPECT_TRUE(programs.job().whole_page);
    LevelProgram* dos = programs.For(Choice(OwnVerdict::kConvert, names::kDos852));
    ASSERT_NE(dos, nullptr);
    // Asking again for the same table gives the same program, so it is prepared once for all files
    // in that table.
    EXPECT_EQ(programs.For(Choice(OwnVerdict::kConvert, names::kDos852)), dos);
    EXPECT_TRUE(dos->converts_pages());
    // The choice decides how bytes are read, not the page's own declaration of windows-1250. In
    // CP-852 0x9F is č, U+010D, written C4 8D, and 0x84 is ä, U+00E4, written C3 A4.
    EXPECT_EQ(Convert(*dos, "<meta charset=\"windows-1250\">\x9F\x84"),
              "<meta charset=\"UTF-8\">\xC4\x8D\xC3\xA4");
    LevelProgram* cp1250 = programs.For(Choice(OwnVerdict::kConvert, names::kWindows1250));
    ASSERT_NE(cp1250, nullptr);
    EXPECT_NE(cp1250, dos);
    // The same byte 0x84 is a low quotation mark in Windows-1250, U+201E, and so becomes E2 80 9E
    // instead of ä.
    EXPECT_EQ(Convert(*cp1250, "\xE8\x84"), "\xC4\x8D\xE2\x80\x9E");
    // Already UTF-8, even not ending in a line end: the bytes stay, the declaration moves.
    LevelProgram* kept = programs.For(Choice(OwnVerdict::kAlreadyNew, names::kRealUtf8));
    ASSERT_NE(kept, nullptr);
    // A file without letters has only its declaration to move, so it shares the program of files
    // already in the new table.
    EXPECT_EQ(programs.For(Choice(OwnVerdict::kNoLetters)), kept);
    EXPECT_EQ(Convert(*kept, "<?xml version='1.0' encoding='iso-8859-2'?>\xC4\x8D"),
              "<?xml version='1.0' encoding='UTF-8'?>\xC4\x8D");
    EXPECT_EQ(programs.MisreadFor(Choice(OwnVerdict::kConvert, names::kDos852)), nullptr);
}

TEST_F(OwnTableProgramsTest, IntoACodePageTheLettersOfEachFilesTable) {
    OwnTablePrograms programs(LevelInto(names::kIso88592), to_, custom_);
    EXPECT_FALSE(programs.job().whole_page);
    LevelProgram* dos = programs.For(Choice(OwnVerdict::kConvert, names::kDos852));
    ASSERT_NE(dos, nullptr);
    EXPECT_FALSE(dos->converts_pages());
    // DOS 852's letters the other way round, its other bytes as they are.
    EXPECT_EQ(Convert(*dos, "<meta charset=IBM852>\xD1\x86\x84"),
              "<meta charset=ISO-8859-2>\xD0\xE6\x84");
    LevelProgram* utf8 = programs.For(Choice(OwnVerdict::kConvert, names::kRealUtf8));
    ASSERT_NE(utf8, nullptr);
    // A source in real UTF-8 is converted as a whole page even though the mode is off for this
    // level.
    EXPECT_TRUE(utf8->converts_pages());
    // C5 A0 is Š, U+0160, which ISO 8859-2 holds in the single byte 0xA9.
    EXPECT_EQ(Convert(*utf8, "<meta charset=utf-8>\xC5\xA0"), "<meta charset=ISO-8859-2>\xA9");
    // Windows-1250's bytes that ISO 8859-2 reads otherwise, for the check run.
    EXPECT_NE(programs.MisreadFor(Choice(OwnVerdict::kConvert, names::kWindows1250)), nullptr);
    // A page in it keeps its bytes whole (no line end added), its declaration moved.
    LevelProgram* kept = programs.For(Choice(OwnVerdict::kAlreadyNew, names::kIso88592));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->converts_pages());
    // 0xA9 is already Š in ISO 8859-2. The false cp1250 in the declaration does not make the
    // program read it as Windows-1250.
    EXPECT_EQ(Convert(*kept, "<meta charset=cp1250>\xA9"), "<meta charset=ISO-8859-2>\xA9");
    // A file unsure or mixed has no program.
    EXPECT_EQ(programs.For(Choice(OwnVerdict::kUnsure)), nullptr);
    EXPECT_EQ(programs.For(Choice(OwnVerdict::kMixed)), nullptr);
}

TEST_F(OwnTableProgramsTest, WholePagesBetweenCodePagesWithTheMode) {
    OwnTablePrograms programs(LevelInto(names::kWindows1250, true), to_, custom_);
    LevelProgram* latin2 = programs.For(Choice(OwnVerdict::kConvert, names::kIso88592));
    ASSERT_NE(latin2, nullptr);
    EXPECT_TRUE(latin2->converts_pages());
    // Š moves from 0xA9 to 0x8A, while 0xB0 is the degree sign in both tables and keeps its value.
    EXPECT_EQ(Convert(*latin2, "\xA9\xB0"), "\x8A\xB0");
    // A table that is no code page keeps the ten-letter pass.
    LevelProgram* references = programs.For(Choice(OwnVerdict::kConvert, names::kUnicodeUtf8));
    ASSERT_NE(references, nullptr);
    EXPECT_FALSE(references->converts_pages());
    // This table writes letters as numeric references: 269 is U+010D, č, which is 0xE8 in
    // Windows-1250.
    EXPECT_EQ(Convert(*references, "&#269;"), "\xE8");
}

TEST_F(OwnTableProgramsTest, ATableThatDoesNotFitThePlanIsRefused) {
    custom_.name1 = "Moj set";
    custom_.count = 12;
    custom_.loaded = true;
    // Entry 0 comes before the letters, so a count of 12 needs 13 entries.
    custom_.table1 = {"", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    OwnTablePrograms::Level level = LevelInto(names::kIso88592);
    level.plan.custom_name1 = custom_.name1;
    level.plan.custom_count = custom_.count;
    level.plan.custom_loaded = true;
    OwnTablePrograms programs(level, to_, custom_);
    std::string refusal;
    // The refusal comes back as a null program with its reason in the string, so a caller has to
    // check the pointer before converting.
    EXPECT_EQ(programs.For(Choice(OwnVerdict::kConvert, "Moj set"), &refusal), nullptr);
    EXPECT_NE(refusal.find("ne odgovaraju"), std::string::npos) << refusal;
    // Only the file with the unfitting table is refused; the same object still gives programs for
    // other tables. The refusal argument may be left out.
    EXPECT_NE(programs.For(Choice(OwnVerdict::kConvert, names::kWindows1250)), nullptr);
}

TEST(OwnJobInto, WholePagesIntoRealUtf8OrWithTheMode) {
    const std::optional<OwnTableJob> utf8 = OwnJobInto(names::kRealUtf8, {}, false);
    ASSERT_TRUE(utf8);
    EXPECT_TRUE(utf8->whole_page);
    // The job carries the table's entries as they are looked up, entry 0 included.
    EXPECT_EQ(utf8->new_entries, FindCodeTable(names::kRealUtf8, {}));
    EXPECT_FALSE(OwnJobInto(names::kIso88592, {}, false)->whole_page);
    EXPECT_TRUE(OwnJobInto(names::kIso88592, {}, true)->whole_page);
    // An unknown table name gives no job at all, so the result has to be tested before it is
    // dereferenced.
    EXPECT_FALSE(OwnJobInto("Nema je", {}, false));
}

}  // namespace
}  // namespace velmora
