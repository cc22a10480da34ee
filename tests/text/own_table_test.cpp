// The table each file is converted from in a run that takes each file's own: the table its
// letters are surely in, real UTF-8 as "Pravi UTF-8", ties settled by the bytes the tables
// would write and then by the page's declaration, and what is left unsure or mixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/detect.h"

namespace velmora {
namespace {

namespace names = table_names;

// A UTF-8 text in a code page (every character of it must be there).
std::string InPage(const std::string& utf8, CodePage page) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t code = b;
        std::size_t length = 1;
        if (b >= 0xE0) {
            code = ((b & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            length = 3;
        } else if (b >= 0xC0) {
            code = ((b & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            length = 2;
        }
        const std::optional<unsigned char> byte = UnicodeToCodePage(page, code);
        EXPECT_TRUE(byte.has_value()) << "U+" << std::hex << static_cast<unsigned>(code);
        out += static_cast<char>(byte.value_or('?'));
        i += length;
    }
    return out;
}

// A Windows-1250 text with its letters in another table's forms, as that table's file holds
// them.
std::string InForms(const std::string& utf8, std::string_view table) {
    PlanInputs inputs;
    inputs.old_table_name = std::string(names::kWindows1250);
    inputs.search_replace = false;
    return ConvertText(InPage(utf8, CodePage::kWindows1250),
                       *FindCodeTable(names::kWindows1250, {}), *FindCodeTable(table, {}),
                       ComputeConversionPlan(inputs));
}

const TableDetector& Detector() {
    static const TableDetector detector(DetectionCandidates(OldSelectorNames(), {}));
    return detector;
}

OwnTableJob JobInto(std::string_view table, bool whole_page = false) {
    return {std::string(table), FindCodeTable(table, {}), whole_page};
}

const std::string kPage =
    "<html><head><title>Upute</title></head><body>\n<p>Šećer i čaša žute boje stoje na "
    "stolu, a đak ih gleda. Čovjek uči svoje poslove, Šime ždere kruh, Đuro piše.</p>\n"
    "</body></html>\n";

struct OwnCase {
    const char* label;
    std::string text;
    OwnTableJob job;
    OwnVerdict verdict;
    std::string table;  // kConvert, kAlreadyNew
    friend void PrintTo(const OwnCase& c, std::ostream* out) { *out << c.label; }
};

class ChooseOwnTableTest : public ::testing::TestWithParam<OwnCase> {};

TEST_P(ChooseOwnTableTest, EachFileItsOwnTableOrARowThatSaysWhy) {
    const OwnCase& c = GetParam();
    const OwnTableChoice choice = Detector().ChooseOwnTable(c.text, c.job);
    EXPECT_EQ(choice.verdict, c.verdict) << "table " << choice.table;
    EXPECT_EQ(choice.table, c.table);
}

const std::string kTie = "<p>Početna stranica: ćelija i noć u kući.</p>";  // č ć alone

INSTANTIATE_TEST_SUITE_P(
    Pages, ChooseOwnTableTest,
    ::testing::Values(
        OwnCase{"cp1250 page", InPage(kPage, CodePage::kWindows1250), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kWindows1250)},
        OwnCase{"latin2 page", InPage(kPage, CodePage::kIso88592), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kIso88592)},
        OwnCase{"dos852 page", InPage(kPage, CodePage::kDos852), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kDos852)},
        OwnCase{"references page", InForms(kPage, names::kUnicodeUtf8), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kUnicodeUtf8)},
        OwnCase{"symbolic page", InForms(kPage, names::kSymbolicHtml), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kSymbolicHtml)},
        OwnCase{"croscii page", InForms(kPage, names::kCroscii), JobInto(names::kRealUtf8),
                OwnVerdict::kConvert, std::string(names::kCroscii)},
        OwnCase{"utf8 page already new", kPage, JobInto(names::kRealUtf8), OwnVerdict::kAlreadyNew,
                std::string(names::kRealUtf8)},
        OwnCase{"utf8 page into latin2", kPage, JobInto(names::kIso88592), OwnVerdict::kConvert,
                std::string(names::kRealUtf8)},
        OwnCase{"latin2 page already new", InPage(kPage, CodePage::kIso88592),
                JobInto(names::kIso88592), OwnVerdict::kAlreadyNew, std::string(names::kIso88592)},
        OwnCase{"cp1250 page into latin2 letters", InPage(kPage, CodePage::kWindows1250),
                JobInto(names::kIso88592), OwnVerdict::kConvert, std::string(names::kWindows1250)},
        // No byte tells the two code pages apart: either gives the same bytes.
        OwnCase{"tie converts from the first", InPage(kTie, CodePage::kWindows1250),
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kWindows1250)},
        OwnCase{"tie converts from the declared",
                "<meta charset=\"ISO-8859-2\">" + InPage(kTie, CodePage::kIso88592),
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kIso88592)},
        OwnCase{"tie already in the new table", InPage(kTie, CodePage::kWindows1250),
                JobInto(names::kIso88592), OwnVerdict::kAlreadyNew, std::string(names::kIso88592)},
        // Windows-1250's quotation marks are control characters in ISO 8859-2, whatever the
        // page declares.
        OwnCase{"tie with quotes is windows-1250",
                "<meta charset=\"ISO-8859-2\">" +
                    InPage("<p>Početna „ćelija“ – noć.</p>", CodePage::kWindows1250),
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kWindows1250)},
        OwnCase{"ascii page only declarations",
                "<meta charset=\"windows-1250\"><p>Hello, world. Home | About | Contact</p>",
                JobInto(names::kRealUtf8), OwnVerdict::kNoLetters, ""},
        // Signs without letters: ISO 8859-2 reads 0x96 as a control character, and DOS 852
        // reads both bytes as letters standing alone (ę, ľ), where Windows-1250 has © and –.
        OwnCase{"signs alone", "<p>Copyright \xA9 2004 \x96 2009, all rights reserved.</p>",
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kWindows1250)},
        // DOS 852's no-break space (FF), which the other two read as a dot above, whatever
        // the page declares.
        OwnCase{"dos852 no-break space under a lie",
                "<meta charset=\"windows-1250\"><h3>10.9.2.\xFFRemote Diagnosis</h3><p>"
                "5.3.\xFFStructure</p>",
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kDos852)},
        // A letter of a foreign word fits in all three; the declaration settles it.
        OwnCase{"foreign letters declared",
                "<meta charset=\"IBM852\"><p>Der B\xE4r und die M\xFC"
                "cke</p>",
                JobInto(names::kRealUtf8), OwnVerdict::kConvert, std::string(names::kDos852)},
        OwnCase{"foreign letters undeclared",
                "<p>Der B\xE4r und die M\xFC"
                "cke</p>",
                JobInto(names::kRealUtf8), OwnVerdict::kUnsure, ""},
        // Letters only: signs stay as they are, so nothing of the page but its declaration
        // moves.
        OwnCase{"signs alone into latin2 letters",
                "<p>Copyright \xA9 2004 \x96 2009, all rights reserved.</p>",
                JobInto(names::kIso88592), OwnVerdict::kNoLetters, ""},
        OwnCase{"mixed code pages",
                InPage("<p>Šećer i čaša žute boje stoje na stolu, đak ih gleda.</p>",
                       CodePage::kWindows1250) +
                    InPage("<p>Čovjek uči svoje poslove, Šime ždere kruh, Đuro piše.</p>",
                           CodePage::kDos852),
                JobInto(names::kRealUtf8), OwnVerdict::kMixed, ""},
        // &#232; alone: the symbolic table's č, or è.
        OwnCase{"symbolic or e grave", "<p>Caf&#232; na uglu</p>", JobInto(names::kRealUtf8),
                OwnVerdict::kUnsure, ""},
        OwnCase{"one letter not sure", "<p>x \xE8</p>", JobInto(names::kRealUtf8),
                OwnVerdict::kUnsure, ""}),
    velmora::testing::ByLabel{});

TEST(ChooseOwnTable, AnUnsureTextNamesItsRivals) {
    const OwnTableChoice choice = Detector().ChooseOwnTable(
        "<p>Der B\xE4r und die M\xFC"
        "cke</p>",
        JobInto(names::kRealUtf8));
    ASSERT_EQ(choice.verdict, OwnVerdict::kUnsure);
    EXPECT_EQ(choice.rivals, (std::vector<std::string>{std::string(names::kWindows1250),
                                                       std::string(names::kDos852)}));
}

}  // namespace
}  // namespace velmora
