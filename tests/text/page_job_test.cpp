// Which pairs of tables convert whole pages, which files are HTML, and the search text looked
// for in the new bytes.
#include "text/page_job.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tables/code_table.h"

namespace velmora {
namespace {

struct JobCase {
    const char* old_name;
    const char* new_name;
    std::optional<PageJob> job;
};

TEST(PageJobOf, OnlyPairsWithPraviUtf8OnOneSideConvertWholePages) {
    using K = PageJobKind;
    const std::vector<JobCase> cases{
        {"Windows CP-1250", "Pravi UTF-8", PageJob{K::kCodePageToUtf8, CodePage::kWindows1250}},
        {"ISO 8859-2", "Pravi UTF-8", PageJob{K::kCodePageToUtf8, CodePage::kIso88592}},
        {"MS DOS CP-852", "Pravi UTF-8", PageJob{K::kCodePageToUtf8, CodePage::kDos852}},
        {"Pravi UTF-8", "MS DOS CP-852", PageJob{K::kUtf8ToCodePage, CodePage::kDos852}},
        {"Pravi UTF-8", "ISO 8859-2", PageJob{K::kUtf8ToCodePage, CodePage::kIso88592}},
        {"Unicode UTF-8", "Pravi UTF-8", PageJob{K::kTableToUtf8, CodePage::kWindows1250}},
        {"CROSCII CP-999", "Pravi UTF-8", PageJob{K::kTableToUtf8, CodePage::kWindows1250}},
        {"Moj set 1", "Pravi UTF-8", PageJob{K::kTableToUtf8, CodePage::kWindows1250}},
        {"Pravi UTF-8", "CCDSZ", PageJob{K::kUtf8ToTable, CodePage::kWindows1250}},
        {"Pravi UTF-8", "Symbolic HTML tags", PageJob{K::kUtf8ToTable, CodePage::kWindows1250}},
        {"Pravi UTF-8", "Pravi UTF-8", std::nullopt},
        {"Windows CP-1250", "ISO 8859-2", std::nullopt},
        {"Unicode UTF-8", "Windows CP-1250", std::nullopt},
        {"pravi utf-8", "Windows CP-1250", std::nullopt},  // names compare exactly
    };
    for (const JobCase& c : cases)
        EXPECT_EQ(PageJobOf(c.old_name, c.new_name), c.job) << c.old_name << " -> " << c.new_name;
}

TEST(IsHtmlName, ByTheExtensionWithoutRegardToLetterCase) {
    for (const char* name : {"a.htm", "INDEX.HTML", "b.shtml", "c.xhtml", "d.php", "e.Asp",
                             "f.aspx", "g.jsp", "h.phtml", "i.xht", "j.shtm"})
        EXPECT_TRUE(IsHtmlName(name)) << name;
    for (const char* name : {"a.txt", "htm", ".htm", "a.htm.bak", "a.html~", "a.css", "a.js",
                             "a.xml", "ahtm", "readme"})
        EXPECT_FALSE(IsHtmlName(name)) << name;
    EXPECT_EQ(LackingRuleOf("a.htm"), LackingRule::kReference);
    EXPECT_EQ(LackingRuleOf("a.txt"), LackingRule::kRefuse);
}

ConversionPlan PlanFor(const std::string& old_name, bool case_sensitive) {
    PlanInputs inputs;
    inputs.old_table_name = old_name;
    inputs.case_sensitive = case_sensitive;
    return ComputeConversionPlan(inputs);
}

// The working tables as a run makes them: the boxes' texts in entry 0.
CodeTable Working(std::string_view name, const std::string& box) {
    CodeTable table = *FindCodeTable(name, CustomTables{});
    table[0] = box;
    return table;
}

TEST(PageConversion, TheSearchTextIsLookedForInTheNewBytes) {
    // Š in the search text: its UTF-8 is matched exactly, the rest of the page converted first.
    const PageJob job{PageJobKind::kCodePageToUtf8, CodePage::kWindows1250};
    const PageConversion conversion = PageConversion::Prepare(job,
                                                              Working("Windows CP-1250",
                                                                      "\x8A"
                                                                      "ah"),
                                                              Working("Pravi UTF-8",
                                                                      "\x8E"
                                                                      "ah"),
                                                              PlanFor("Windows CP-1250", false));
    ChangeCounts counts;
    const WholePageResult result = conversion.Convert(
        "\x8A"
        "ah \x9A"
        "ah \x8A"
        "AH",
        LackingRule::kRefuse, &counts);
    ASSERT_TRUE(result.converted());
    // Šah -> Žah. The case pairs of Windows-1250 hold in UTF-8 only for ASCII, so a search text
    // with Š is matched exactly: neither šah nor ŠAH.
    EXPECT_EQ(result.text,
              "\xC5\xBD"
              "ah \xC5\xA1"
              "ah \xC5\xA0"
              "AH");
    EXPECT_EQ(counts, (ChangeCounts{3, 1}));
}

// Into UTF-8 every declaration moves, whatever it names; with search and replace off, none.
TEST(PageConversion, IntoUtf8EveryDeclarationMoves) {
    const PageJob job{PageJobKind::kCodePageToUtf8, CodePage::kWindows1250};
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<html><head><meta "
        "http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\"><meta "
        "charset=windows-1250></head><body>\xE8</body></html>";
    const PageConversion conversion = PageConversion::Prepare(
        job, Working("Windows CP-1250", "charset=windows-1250"),
        Working("Pravi UTF-8", "charset=UTF-8"), PlanFor("Windows CP-1250", false));
    ChangeCounts counts;
    const WholePageResult result = conversion.Convert(page, LackingRule::kReference, &counts);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(result.text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html><head><meta "
              "http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><meta "
              "charset=UTF-8></head><body>\xC4\x8D</body></html>");
    // The search text replaced one, the other two moved.
    EXPECT_EQ(counts, (ChangeCounts{1, 3}));

    PlanInputs letters_only;
    letters_only.old_table_name = "Windows CP-1250";
    letters_only.search_replace = false;
    const PageConversion without =
        PageConversion::Prepare(job, Working("Windows CP-1250", ""), Working("Pravi UTF-8", ""),
                                ComputeConversionPlan(letters_only));
    const WholePageResult kept = without.Convert(page, LackingRule::kReference);
    ASSERT_TRUE(kept.converted());
    EXPECT_NE(kept.text.find("encoding=\"windows-1250\""), std::string::npos);
    EXPECT_NE(kept.text.find("charset=ISO-8859-2"), std::string::npos);
}

// Given a name, any job moves them to it; given none, a job out of UTF-8 leaves them.
TEST(PageConversion, ANameGivenMovesThemInAnyJob) {
    const PageJob job{PageJobKind::kUtf8ToCodePage, CodePage::kIso88592};
    const std::string page = "<meta charset=\"UTF-8\"><p>\xC4\x8D</p>";
    const auto convert = [&](const std::optional<std::string>& name) {
        return PageConversion::Prepare(job, Working("Pravi UTF-8", ""), Working("ISO 8859-2", ""),
                                       PlanFor("Pravi UTF-8", false), name)
            .Convert(page, LackingRule::kReference)
            .text;
    };
    EXPECT_EQ(convert("ISO-8859-2"), "<meta charset=\"ISO-8859-2\"><p>\xE8</p>");
    EXPECT_EQ(convert(std::nullopt), "<meta charset=\"UTF-8\"><p>\xE8</p>");
    EXPECT_EQ(convert(""), "<meta charset=\"UTF-8\"><p>\xE8</p>");
}

// A page kept in its table: its bytes stay, even a UTF-8 page that is not valid UTF-8 nor ends
// with a line end; only the search text (in its own bytes) and the declarations move.
TEST(PageConversion, AKeptPageMovesItsSearchTextAndDeclarationsOnly) {
    EXPECT_EQ(KeepPageJob("Pravi UTF-8"),
              (PageJob{PageJobKind::kKeep, CodePage::kWindows1250, CodePage::kWindows1250, true}));
    EXPECT_EQ(KeepPageJob("ISO 8859-2").page, CodePage::kIso88592);
    EXPECT_FALSE(KeepPageJob("CROSCII CP-999").utf8);

    const PageConversion utf8 = PageConversion::Prepare(KeepPageJob("Pravi UTF-8"),
                                                        Working("Pravi UTF-8",
                                                                "\x8A"
                                                                "ah"),
                                                        Working("Pravi UTF-8",
                                                                "\x8E"
                                                                "ah"),
                                                        PlanFor("Pravi UTF-8", true), "UTF-8");
    ChangeCounts counts;
    const WholePageResult kept = utf8.Convert(
        "<meta charset=windows-1250>\xC5\xA0"
        "ah \xC4\x8D",
        LackingRule::kRefuse, &counts);
    ASSERT_TRUE(kept.converted());
    EXPECT_EQ(kept.text,
              "<meta charset=UTF-8>\xC5\xBD"
              "ah \xC4\x8D");
    EXPECT_EQ(counts, (ChangeCounts{0, 2}));
    EXPECT_EQ(utf8.TargetName(), "Pravi UTF-8");

    // ISO 8859-2's Š (A9) for the box's Windows-1250 Š (8A).
    const PageConversion latin2 = PageConversion::Prepare(
        KeepPageJob("ISO 8859-2"),
        Working("ISO 8859-2",
                "\x8A"
                "ah"),
        Working("ISO 8859-2", "x"), PlanFor("ISO 8859-2", true), "ISO-8859-2");
    const WholePageResult moved = latin2.Convert(
        "\xA9"
        "ah \x8A"
        "ah",
        LackingRule::kRefuse);
    ASSERT_TRUE(moved.converted());
    EXPECT_EQ(moved.text,
              "x \x8A"
              "ah");
    EXPECT_EQ(latin2.TargetName(), "ISO 8859-2");
}

TEST(PageConversion, TheReplacementIsWrittenInTheNewCodePage) {
    // Š of the boxes (Windows-1250 8A) is A9 in ISO 8859-2.
    const PageJob job{PageJobKind::kUtf8ToCodePage, CodePage::kIso88592};
    const PageConversion conversion =
        PageConversion::Prepare(job, Working("Pravi UTF-8", "x"), Working("ISO 8859-2", "\x8A"),
                                PlanFor("Pravi UTF-8", true));
    const WholePageResult result = conversion.Convert("x \xC5\xA0", LackingRule::kRefuse);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(result.text, "\xA9 \xA9");
    EXPECT_EQ(conversion.TargetName(), "ISO 8859-2");
}

TEST(PageJobOf, TheWholePageModeTakesThePairsOfTwoDifferentCodePages) {
    using K = PageJobKind;
    constexpr CodePage kWin = CodePage::kWindows1250;
    constexpr CodePage kIso = CodePage::kIso88592;
    constexpr CodePage kDos = CodePage::kDos852;
    const std::vector<JobCase> cases{
        {"Windows CP-1250", "ISO 8859-2", PageJob{K::kCodePageToCodePage, kIso, kWin}},
        {"ISO 8859-2", "Windows CP-1250", PageJob{K::kCodePageToCodePage, kWin, kIso}},
        {"Windows CP-1250", "MS DOS CP-852", PageJob{K::kCodePageToCodePage, kDos, kWin}},
        {"MS DOS CP-852", "Windows CP-1250", PageJob{K::kCodePageToCodePage, kWin, kDos}},
        {"ISO 8859-2", "MS DOS CP-852", PageJob{K::kCodePageToCodePage, kDos, kIso}},
        {"MS DOS CP-852", "ISO 8859-2", PageJob{K::kCodePageToCodePage, kIso, kDos}},
        // The same page, or a table that is not one: the ten-letter pass.
        {"ISO 8859-2", "ISO 8859-2", std::nullopt},
        {"Windows CP-1250", "Unicode UTF-8", std::nullopt},
        {"CROSCII CP-999", "MS DOS CP-852", std::nullopt},
        {"Moj set 1", "ISO 8859-2", std::nullopt},
        // With "Pravi UTF-8" the job is the one it always was.
        {"Windows CP-1250", "Pravi UTF-8", PageJob{K::kCodePageToUtf8, kWin}},
        {"Pravi UTF-8", "MS DOS CP-852", PageJob{K::kUtf8ToCodePage, kDos}},
    };
    for (const JobCase& c : cases) {
        EXPECT_EQ(PageJobOf(c.old_name, c.new_name, true), c.job)
            << c.old_name << " -> " << c.new_name;
    }
    // Off, the two code pages keep the ten-letter pass.
    EXPECT_EQ(PageJobOf("Windows CP-1250", "ISO 8859-2", false), std::nullopt);
}

TEST(PageConversion, BetweenCodePagesTheDeclarationMovesAndHtmlTakesItsReferencesBack) {
    const PageJob job{PageJobKind::kCodePageToCodePage, CodePage::kIso88592,
                      CodePage::kWindows1250};
    const PageConversion conversion = PageConversion::Prepare(
        job, Working("Windows CP-1250", "charset=windows-1250"),
        Working("ISO 8859-2", "charset=ISO-8859-2"), PlanFor("Windows CP-1250", true));
    const std::string page = "<meta charset=windows-1250>\x84\xC8\x93 \x80";  // „Č“ €
    ChangeCounts counts;
    const WholePageResult html = conversion.Convert(page, LackingRule::kReference, &counts);
    ASSERT_TRUE(html.converted());
    EXPECT_EQ(html.text, "<meta charset=ISO-8859-2>&#8222;\xC8&#8220; &#8364;");
    // „, “ and € written as references; Č has the same byte in both.
    EXPECT_EQ(counts, (ChangeCounts{3, 1}));
    const WholePageResult text = conversion.Convert(page, LackingRule::kRefuse);
    EXPECT_EQ(text.outcome, PageOutcome::kLacking);
    EXPECT_EQ(text.code_point, U'\u201E');
    EXPECT_EQ(conversion.TargetName(), "ISO 8859-2");

    const PageJob back_job{PageJobKind::kCodePageToCodePage, CodePage::kWindows1250,
                           CodePage::kIso88592};
    const PageConversion back = PageConversion::Prepare(
        back_job, Working("ISO 8859-2", "charset=ISO-8859-2"),
        Working("Windows CP-1250", "charset=windows-1250"), PlanFor("ISO 8859-2", true));
    EXPECT_EQ(back.Convert(html.text, LackingRule::kReference).text, page);
    // Outside HTML a reference is text.
    EXPECT_EQ(back.Convert("&#8222;", LackingRule::kRefuse).text, "&#8222;");
}

struct MisreadCase {
    const char* old_name;
    const char* new_name;
    std::string text;
    long long count;
    char32_t first;
    TextPlace place;
};

TEST(MisreadCheck, TheBytesTheTenLetterPassLeavesThatTheNewPageReadsOtherwise) {
    const std::vector<MisreadCase> cases{
        // „ “ – € stay as controls of ISO 8859-2, © and ® become Š and Ž; the letters move.
        {"Windows CP-1250", "ISO 8859-2",
         "\xC8\x8A\x9E\r\n\x84"
         "da\x93 \x96 \x80 \xA9\xAE",
         6, U'\u201E', TextPlace{5, 2, 1}},
        // Only the letters and ASCII: nothing.
        {"Windows CP-1250", "ISO 8859-2", "\xC8\xE8\x8A\x9A\x8E\x9E abc", 0, 0, TextPlace{}},
        // The way back: ISO 8859-2's Ą (A1) is ˇ in Windows-1250; its Š (A9) is a letter.
        {"ISO 8859-2", "Windows CP-1250", "\xA1\xA9", 1, U'\u0104', TextPlace{0, 1, 1}},
        // DOS 852: its box drawing is letters in Windows-1250.
        {"MS DOS CP-852", "Windows CP-1250", "\xAC\xC4", 1, U'\u2500', TextPlace{1, 1, 2}},
    };
    for (const MisreadCase& c : cases) {
        const std::optional<MisreadCheck> check = MisreadCheck::Prepare(
            c.old_name, c.new_name, Working(c.old_name, ""), PlanFor(c.old_name, false));
        ASSERT_TRUE(check) << c.old_name;
        const MisreadBytes found = check->Count(c.text);
        EXPECT_EQ(found.count, c.count) << c.old_name << " -> " << c.new_name;
        EXPECT_EQ(found.first, c.first) << c.old_name << " -> " << c.new_name;
        EXPECT_EQ(found.place, c.place) << c.old_name << " -> " << c.new_name;
    }
    // Not two different code pages: no check.
    for (const auto& [old_name, new_name] :
         std::vector<std::pair<const char*, const char*>>{{"ISO 8859-2", "ISO 8859-2"},
                                                          {"Windows CP-1250", "Unicode UTF-8"},
                                                          {"Pravi UTF-8", "ISO 8859-2"}}) {
        EXPECT_FALSE(MisreadCheck::Prepare(old_name, new_name, Working(old_name, ""),
                                           PlanFor(old_name, false)))
            << old_name << " -> " << new_name;
    }
}

}  // namespace
}  // namespace velmora
