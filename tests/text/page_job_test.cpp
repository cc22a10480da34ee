// Which pairs of tables convert whole pages, which files are HTML, and the search text looked
// for in the new bytes.
#include "text/page_job.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

}  // namespace
}  // namespace velmora
