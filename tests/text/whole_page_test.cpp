// Whole pages between the code pages and UTF-8: every byte both ways, real Croatian text, the
// references for what a page lacks, the refusals with their places, the invalid sequences and
// the byte order mark.
#include "text/whole_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/scan/scan.h"

namespace velmora {
namespace {

std::string Name(CodePage page) {
    return std::string(CodePageTableName(page));
}

// UTF-8 of one code point, written out here apart from the code under test.
std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string HighBytes() {
    std::string bytes;
    for (int b = 128; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WholePageResult ToPage(std::string_view text, CodePage page,
                       LackingRule rule = LackingRule::kRefuse) {
    return Utf8ToCodePage(text, page, rule);
}

// ---- Every byte ----

TEST(WholePage, EveryHighByteOfEachPageGoesToUtf8AndBackToTheSameBytes) {
    const std::string bytes = HighBytes();
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(Name(page));
        const std::string utf8 = CodePageToUtf8(bytes, page);
        std::string expected;
        for (char b : bytes)
            expected += Utf8(CodePageToUnicode(page, static_cast<unsigned char>(b)));
        EXPECT_EQ(utf8, expected);
        for (LackingRule rule : {LackingRule::kRefuse, LackingRule::kReference}) {
            const WholePageResult back = ToPage(utf8, page, rule);
            ASSERT_TRUE(back.converted());
            EXPECT_EQ(back.text, bytes);
        }
    }
}

TEST(WholePage, AsciiAndTheControlsStandAsTheyAre) {
    std::string ascii;
    for (int b = 0; b < 128; ++b)
        ascii += static_cast<char>(b);
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(Name(page));
        EXPECT_EQ(CodePageToUtf8(ascii, page), ascii);
        EXPECT_EQ(ToPage(ascii, page).text, ascii);
    }
}

TEST(WholePage, TheTenLettersAndTheSignsOfWindows1250) {
    // Č č Ć ć Đ đ Š š Ž ž, „ “ – € © and the no-break space.
    const std::string cp1250 = "\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E \x84\x93\x96\x80\xA9\xA0";
    const std::string utf8 = "ČčĆćĐđŠšŽž „“–€©\u00A0";
    EXPECT_EQ(CodePageToUtf8(cp1250, CodePage::kWindows1250), utf8);
    EXPECT_EQ(ToPage(utf8, CodePage::kWindows1250).text, cp1250);
    // The same letters in the other two pages' bytes.
    EXPECT_EQ(ToPage("ČčĆćĐđŠšŽž", CodePage::kIso88592).text,
              "\xC8\xE8\xC6\xE6\xD0\xF0\xA9\xB9\xAE\xBE");
    EXPECT_EQ(ToPage("ČčĆćĐđŠšŽž", CodePage::kDos852).text,
              "\xAC\x9F\x8F\x86\xD1\xD0\xE6\xE7\xA6\xA7");
}

// ---- Real Croatian text ----

TEST(WholePage, CroatianTextSurvivesTheRoundTripThroughWindows1250) {
    const std::string text = ReadFixture("croatian_messages.txt");
    ASSERT_GT(text.size(), 400u);
    const WholePageResult page = ToPage(text, CodePage::kWindows1250);
    ASSERT_TRUE(page.converted());
    EXPECT_LT(page.text.size(), text.size());
    EXPECT_NE(page.text.find("\x84:\x93 ne prihva\xE6"
                             "a"),
              std::string::npos);
    EXPECT_EQ(CodePageToUtf8(page.text, CodePage::kWindows1250), text);
    // And from the code page's side: the page's bytes to UTF-8 and back.
    EXPECT_EQ(
        ToPage(CodePageToUtf8(page.text, CodePage::kWindows1250), CodePage::kWindows1250).text,
        page.text);
}

TEST(WholePage, CroatianTextInThePagesWithoutQuotationMarks) {
    const std::string text = ReadFixture("croatian_messages.txt");
    for (CodePage page : {CodePage::kIso88592, CodePage::kDos852}) {
        SCOPED_TRACE(Name(page));
        // Not HTML: refused at the first „, which opens the first line.
        const WholePageResult refused = ToPage(text, page);
        EXPECT_EQ(refused.outcome, PageOutcome::kLacking);
        EXPECT_EQ(refused.code_point, U'\u201E');
        EXPECT_EQ(refused.place, (TextPlace{0, 1, 1}));
        EXPECT_TRUE(refused.text.empty());
        // HTML: the quotation marks become references and everything else its bytes, which
        // come back as the same letters.
        const WholePageResult html = ToPage(text, page, LackingRule::kReference);
        ASSERT_TRUE(html.converted());
        std::string expected = text;
        for (const auto& [mark, reference] :
             {std::pair<std::string, std::string>{"„", "&#8222;"}, {"“", "&#8220;"}}) {
            for (std::size_t at = expected.find(mark); at != std::string::npos;
                 at = expected.find(mark, at + reference.size()))
                expected.replace(at, mark.size(), reference);
        }
        EXPECT_EQ(CodePageToUtf8(html.text, page), expected);
    }
}

// ---- References for what the page lacks ----

struct ReferenceCase {
    const char* what;
    std::string utf8;
    CodePage page;
    std::string expected;
};

TEST(WholePage, CharactersThePageLacksBecomeDecimalReferences) {
    const ReferenceCase cases[] = {
        {"euro in ISO 8859-2", "cijena 5 €.", CodePage::kIso88592, "cijena 5 &#8364;."},
        {"euro in DOS 852", "€", CodePage::kDos852, "&#8364;"},
        {"box drawing in Windows-1250", "─┼─", CodePage::kWindows1250, "&#9472;&#9532;&#9472;"},
        {"a two-byte sequence", "Ωmega", CodePage::kWindows1250, "&#937;mega"},
        {"U+0800, the first of three bytes", Utf8(0x800), CodePage::kWindows1250, "&#2048;"},
        {"U+FFFF", Utf8(0xFFFF), CodePage::kIso88592, "&#65535;"},
        {"U+10000, the first of four bytes", Utf8(0x10000), CodePage::kDos852, "&#65536;"},
        {"the last code point", "a" + Utf8(0x10FFFF) + "b", CodePage::kIso88592, "a&#1114111;b"},
        {"one after another", "日本語", CodePage::kWindows1250, "&#26085;&#26412;&#35486;"},
        {"beside letters", "Đ€đ", CodePage::kIso88592, "\xD0&#8364;\xF0"},
        {"a reference already in the text stays", "&#8364;€", CodePage::kIso88592,
         "&#8364;&#8364;"},
    };
    for (const ReferenceCase& c : cases) {
        const WholePageResult result = ToPage(c.utf8, c.page, LackingRule::kReference);
        ASSERT_TRUE(result.converted()) << c.what;
        EXPECT_EQ(result.text, c.expected) << c.what;
    }
}

TEST(WholePage, ManyReferencesWidenTheTextPastItsOwnLength) {
    // Two bytes of UTF-8 become seven of reference, on and on past the first guess of room.
    std::string text;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        text += "Ω";
        expected += "&#937;";
        if (i % 7 == 0) {
            text += "č";
            expected += "\xE8";
        }
    }
    const WholePageResult result = ToPage(text, CodePage::kWindows1250, LackingRule::kReference);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(result.text, expected);
}

// ---- The refusal and its place ----

struct PlaceCase {
    const char* what;
    std::string utf8;
    char32_t code_point;
    TextPlace place;
};

TEST(WholePage, OutsideHtmlTheFirstLackingCharacterRefusesTheText) {
    const PlaceCase cases[] = {
        {"at the start", "€ i ₤", U'\u20AC', {0, 1, 1}},
        {"on the second line after a letter", "ab\nčc€d€", U'\u20AC', {6, 2, 3}},
        {"after CR LF", "a\r\nb\r\n xΩ", U'\u03A9', {8, 3, 3}},
        {"after a lone CR", "a\rb\r\rΩ", U'\u03A9', {5, 4, 1}},
        {"a four-byte character", "Šuma " + Utf8(0x1F332), U'\U0001F332', {6, 1, 6}},
        {"after a byte order mark",
         "\xEF\xBB\xBF"
         "ab€",
         U'\u20AC',
         {5, 1, 3}},
    };
    for (const PlaceCase& c : cases) {
        const WholePageResult result = ToPage(c.utf8, CodePage::kIso88592);
        EXPECT_EQ(result.outcome, PageOutcome::kLacking) << c.what;
        EXPECT_EQ(result.code_point, c.code_point) << c.what;
        EXPECT_EQ(result.place, c.place)
            << c.what << ": offset " << result.place.offset << ", line " << result.place.line
            << ", column " << result.place.column;
        EXPECT_TRUE(result.text.empty()) << c.what;
    }
}

TEST(WholePage, TheRefusalMessagesNameTheCharacterAndThePlace) {
    const WholePageResult lacking = ToPage("ab\nčc€d", CodePage::kIso88592);
    EXPECT_EQ(RefusalMessage(lacking, table_names::kIso88592),
              "Kodna stranica ISO 8859-2 nema znak U+20AC (redak 2, stupac 3, bajt 6 brojeći od "
              "0). Datoteka nije promijenjena.");
    const WholePageResult invalid = ToPage(
        "ab\n\xC8"
        "c",
        CodePage::kWindows1250);
    EXPECT_EQ(RefusalMessage(invalid, table_names::kWindows1250),
              "Datoteka nije ispravan UTF-8: neispravan niz bajtova (redak 2, stupac 1, bajt 3 "
              "brojeći od 0). Datoteka nije promijenjena.");
    EXPECT_EQ(CodePointName(0x41), "U+0041");
    EXPECT_EQ(CodePointName(0x1F332), "U+1F332");
    EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

// ---- Invalid UTF-8 ----

struct InvalidCase {
    const char* what;
    std::string utf8;
    std::size_t offset;
};

TEST(WholePage, TextThatIsNotValidUtf8IsRefusedAtItsFirstInvalidSequence) {
    const InvalidCase cases[] = {
        {"a Windows-1250 letter",
         "Ka\xE8"
         "a",
         2},
        {"a stray continuation byte", "ab\x80", 2},
        {"two-byte overlong, C0", "\xC0\x80", 0},
        {"two-byte overlong, C1", "x\xC1\xBF", 1},
        {"three-byte overlong", "\xE0\x80\xAF", 0},
        {"three-byte overlong at its top", "\xE0\x9F\xBF", 0},
        {"four-byte overlong", "\xF0\x8F\xBF\xBF", 0},
        {"a high surrogate", "ok\xED\xA0\x80", 2},
        {"a low surrogate", "\xED\xBF\xBF", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a lead byte past F4", "\xF5\x80\x80\x80", 0},
        {"FE and FF", "\xFE\xFF", 0},
        {"two bytes cut short at the end", "abc\xC4", 3},
        {"three bytes cut short at the end", "\xE2\x82", 0},
        {"four bytes cut short at the end", "a\xF0\x9F\x98", 1},
        {"cut short by ASCII", "\xC4z", 0},
        {"cut short by a lead byte", "\xE2\x82\xE2\x82\xAC", 0},
        {"after valid letters and a line", "čć\n\xFF", 5},
        {"a second byte order mark's bytes cut", "\xEF\xBB\xBF\xEF\xBB", 3},
        {"after a lacking character", "€\x80", 3},
    };
    for (const InvalidCase& c : cases) {
        for (LackingRule rule : {LackingRule::kRefuse, LackingRule::kReference}) {
            const WholePageResult result = ToPage(c.utf8, CodePage::kIso88592, rule);
            EXPECT_EQ(result.outcome, PageOutcome::kInvalidUtf8) << c.what;
            EXPECT_EQ(result.place.offset, c.offset) << c.what;
            EXPECT_TRUE(result.text.empty()) << c.what;
        }
    }
    // The edges of the valid forms convert.
    const std::string valid =
        Utf8(0x80) + Utf8(0x7FF) + Utf8(0xD7FF) + Utf8(0xE000) + Utf8(0xFFFD) + Utf8(0x10FFFF);
    const WholePageResult result = ToPage(valid, CodePage::kIso88592, LackingRule::kReference);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(result.text, "\x80&#2047;&#55295;&#57344;&#65533;&#1114111;");
}

// ---- The byte order mark ----

TEST(WholePage, ALeadingByteOrderMarkIsDroppedAndNoneIsAdded) {
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(ToPage(bom + "čaj", CodePage::kWindows1250).text,
              "\xE8"
              "aj");
    EXPECT_EQ(ToPage(bom, CodePage::kDos852).text, "");
    const WholePageResult converted = ToPage(bom + "\r\n", CodePage::kIso88592);
    ASSERT_TRUE(converted.converted());
    EXPECT_EQ(converted.text, "\r\n");
    // From a code page nothing is added, and the three bytes that spell a mark in UTF-8 are
    // three letters of Windows-1250 (ď » ż).
    EXPECT_EQ(CodePageToUtf8("\xE8"
                             "aj",
                             CodePage::kWindows1250),
              "čaj");
    EXPECT_EQ(CodePageToUtf8("\xEF\xBB\xBF", CodePage::kWindows1250), "ď»ż");
    // One further on is U+FEFF, a character no page has.
    EXPECT_EQ(ToPage("a" + bom, CodePage::kWindows1250, LackingRule::kReference).text, "a&#65279;");
    const WholePageResult second = ToPage(bom + bom, CodePage::kWindows1250);
    EXPECT_EQ(second.outcome, PageOutcome::kLacking);
    EXPECT_EQ(second.code_point, U'\uFEFF');
    EXPECT_EQ(second.place, (TextPlace{3, 1, 1}));
}

TEST(WholePage, AnEmptyTextIsEmptyEachWay) {
    for (CodePage page : kCodePages) {
        EXPECT_EQ(CodePageToUtf8("", page), "");
        const WholePageResult result = ToPage("", page);
        EXPECT_TRUE(result.converted());
        EXPECT_EQ(result.text, "");
    }
}

// ---- Code page to code page ----

TEST(WholePage, CodePageToCodePageThroughTheCharacters) {
    const std::string bytes = HighBytes();
    for (CodePage from : kCodePages) {
        for (CodePage to : kCodePages) {
            SCOPED_TRACE(Name(from) + " => " + Name(to));
            // What UTF-8 in between gives, one step or two.
            const WholePageResult direct =
                CodePageToCodePage(bytes, from, to, LackingRule::kReference);
            const WholePageResult through =
                ToPage(CodePageToUtf8(bytes, from), to, LackingRule::kReference);
            ASSERT_TRUE(direct.converted());
            EXPECT_EQ(direct.text, through.text);
            const WholePageResult refused =
                CodePageToCodePage(bytes, from, to, LackingRule::kRefuse);
            const WholePageResult refused_through = ToPage(CodePageToUtf8(bytes, from), to);
            EXPECT_EQ(refused.outcome, refused_through.outcome);
            EXPECT_EQ(refused.code_point, refused_through.code_point);
            if (from == to) {
                EXPECT_EQ(direct.text, bytes);
                EXPECT_TRUE(refused.converted());
            }
        }
    }
    // The letters move, the signs Windows-1250 has and ISO 8859-2 lacks become references.
    const WholePageResult html = CodePageToCodePage("\x84\xC8\x8A\x93 \x80", CodePage::kWindows1250,
                                                    CodePage::kIso88592, LackingRule::kReference);
    EXPECT_EQ(html.text, "&#8222;\xC8\xA9&#8220; &#8364;");
    const WholePageResult refused = CodePageToCodePage("\xC8\r\nab\x80", CodePage::kWindows1250,
                                                       CodePage::kIso88592, LackingRule::kRefuse);
    EXPECT_EQ(refused.outcome, PageOutcome::kLacking);
    EXPECT_EQ(refused.code_point, U'\u20AC');
    EXPECT_EQ(refused.place, (TextPlace{5, 2, 3}));
    // DOS 852 and Windows-1250 hold the same ten letters.
    EXPECT_EQ(CodePageToCodePage("\xAC\x9F\x8F\x86\xD1\xD0\xE6\xE7\xA6\xA7", CodePage::kDos852,
                                 CodePage::kWindows1250, LackingRule::kRefuse)
                  .text,
              "\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E");
}

// ---- Tables that are not code pages ----

const CodeTable& Table(std::string_view name) {
    return *FindCodeTable(name, CustomTables{});
}

ConversionPlan PlanFor(std::string_view old_name) {
    PlanInputs inputs;
    inputs.old_table_name = std::string(old_name);
    return ComputeConversionPlan(inputs);
}

struct TableCase {
    std::string_view table;
    std::string text;
    std::string expected;
};

TEST(WholePage, TheLetterFormsOfOtherTablesBecomeUtf8AndOtherHighBytesReadAsWindows1250) {
    const TableCase cases[] = {
        {table_names::kUnicodeUtf8,
         "&#268;ovjek &#273;ak \x84"
         "x\x93 \x80",
         "Čovjek đak „x“ €"},
        // Đ and đ the other way round from their byte values, as that table writes them.
        {table_names::kSymbolicHtml, "&#240;ur&#208;a &#138;ibenik &#200;", "Đurđa Šibenik Č"},
        {table_names::kCroscii, "^ovjek }u{ka @aba \xA9", "Čovjek ćuška Žaba ©"},
        // The bare letters of CCDSZ cannot be told from the text's own: they stand.
        {table_names::kCcdsz, "Cokolada \xE8 Zaba", "Cokolada č Zaba"},
        // A page already in Windows-1250 is read as it is.
        {table_names::kWindows1250,
         "\xC8"
         "a\x84",
         "Ča„"},
    };
    for (const TableCase& c : cases) {
        const TableToUtf8 prepared = TableToUtf8::Prepare(Table(c.table), PlanFor(c.table));
        EXPECT_EQ(prepared.Apply(c.text), c.expected) << c.table;
    }
}

TEST(WholePage, OnlyTheTenLetterEntriesOfTheTablesPlanMove) {
    // The header is not touched, and entries past the ten letters of a table of vlm.cfg stand
    // for no letter.
    CodeTable custom{"charset=moj", "Cx", "cx", "Tx", "tx", "Dx",
                     "dx",          "Sx", "sx", "Zx", "zx", "Qx"};
    const ConversionPlan plan{0, 11, 1, 1};
    const TableToUtf8 prepared = TableToUtf8::Prepare(custom, plan);
    EXPECT_EQ(prepared.Apply("charset=moj Cxe Qx zx"), "charset=moj Če Qx ž");
    // In descending order too.
    const TableToUtf8 descending = TableToUtf8::Prepare(custom, ConversionPlan{11, 0, -1, 1});
    EXPECT_EQ(descending.Apply("Sxuma"), "Šuma");
    // A plan of the header alone moves no letter.
    const TableToUtf8 header_only = TableToUtf8::Prepare(custom, ConversionPlan{0, 0, 1, 1});
    EXPECT_EQ(header_only.Apply("Cx \x9A"), "Cx š");
}

// ---- The whole-page mode between two code pages ----

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// The HTML form of one byte of from in to, written out here from the tables alone.
std::string ExpectedHtml(unsigned char b, CodePage from, CodePage to) {
    const char32_t c = CodePageToUnicode(from, b);
    if (const std::optional<unsigned char> byte = UnicodeToCodePage(to, c))
        return std::string(1, static_cast<char>(*byte));
    return "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
}

TEST(CodePagePass, EveryByteOfEachPairGoesThereAndBackToTheSameBytes) {
    const std::string bytes = AllBytes();
    for (CodePage from : kCodePages) {
        for (CodePage to : kCodePages) {
            if (from == to)
                continue;
            SCOPED_TRACE(Name(from) + " => " + Name(to));
            std::string expected;
            long long moved = 0;
            for (char b : bytes) {
                const std::string form = ExpectedHtml(static_cast<unsigned char>(b), from, to);
                expected += form;
                moved += form != std::string(1, b) ? 1 : 0;
            }
            long long changed = 0;
            const WholePageResult there = CodePagePass(from, to).Apply(
                bytes, LackingRule::kReference, ReferenceRule::kTakeBack, &changed);
            ASSERT_TRUE(there.converted());
            EXPECT_EQ(there.text, expected);
            EXPECT_EQ(changed, moved);
            long long changed_back = 0;
            const WholePageResult back = CodePagePass(to, from).Apply(
                there.text, LackingRule::kReference, ReferenceRule::kTakeBack, &changed_back);
            ASSERT_TRUE(back.converted());
            EXPECT_EQ(back.text, bytes);
            EXPECT_EQ(changed_back, moved);
            // Without taking the references back, they stay as text: the old pass.
            EXPECT_EQ(CodePagePass(to, from)
                          .Apply(there.text, LackingRule::kReference, ReferenceRule::kKeep)
                          .text,
                      CodePageToCodePage(there.text, to, from, LackingRule::kReference).text);
            // Outside HTML the first byte whose character the new page lacks refuses the text.
            const WholePageResult refused =
                CodePagePass(from, to).Apply(bytes, LackingRule::kRefuse, ReferenceRule::kKeep);
            std::size_t first = 0;
            while (
                UnicodeToCodePage(to, CodePageToUnicode(from, static_cast<unsigned char>(first))))
                ++first;
            ASSERT_LT(first, 256u);
            EXPECT_EQ(refused.outcome, PageOutcome::kLacking);
            EXPECT_EQ(refused.place.offset, first);
            EXPECT_EQ(refused.code_point,
                      CodePageToUnicode(from, static_cast<unsigned char>(first)));
        }
    }
}

TEST(CodePagePass, TheRealTextWithItsSignsGoesThereAndBack) {
    // „Cijena“ – 5 € © Š ž, in Windows-1250.
    const std::string page =
        "<p>\x84"
        "Cijena\x93 \x96 5 \x80 \xA9 \x8A \x9E</p>\r\n";
    const CodePagePass there(CodePage::kWindows1250, CodePage::kIso88592);
    const WholePageResult iso =
        there.Apply(page, LackingRule::kReference, ReferenceRule::kTakeBack);
    EXPECT_EQ(iso.text, "<p>&#8222;Cijena&#8220; &#8211; 5 &#8364; &#169; \xA9 \xBE</p>\r\n");
    const CodePagePass back(CodePage::kIso88592, CodePage::kWindows1250);
    EXPECT_EQ(back.Apply(iso.text, LackingRule::kReference, ReferenceRule::kTakeBack).text, page);
}

TEST(CodePagePass, ThePlainAndTheVectorFormsGiveTheSameBytes) {
    // Every byte three times over, stops close together; the same bytes one to a line of plain
    // text, stops far apart; references to take back among them.
    std::string dense;
    std::string sparse;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) {
            dense += static_cast<char>(b);
            sparse += std::string(40, 'a') + static_cast<char>(b) + "&#8222;&#8364;&#9472;\n";
        }
    }
    for (CodePage from : kCodePages) {
        for (CodePage to : kCodePages) {
            SCOPED_TRACE(Name(from) + " => " + Name(to));
            for (const std::string* text : {&dense, &sparse}) {
                std::vector<std::string> results;
                for (const bool vector : {true, false}) {
                    fast::UseVectorPath(vector);
                    const CodePagePass pass(from, to);
                    for (ReferenceRule references :
                         {ReferenceRule::kKeep, ReferenceRule::kTakeBack})
                        results.push_back(
                            pass.Apply(*text, LackingRule::kReference, references).text);
                    fast::UseVectorPath(true);
                }
                EXPECT_EQ(results[0], results[2]);
                EXPECT_EQ(results[1], results[3]);
            }
        }
    }
}

struct TakeBackCase {
    CodePage from;
    CodePage to;
    std::string text;
    std::string expected;
};

TEST(CodePagePass, OnlyTheReferencesThePassTheOtherWayMakesAreTakenBack) {
    constexpr CodePage kWin = CodePage::kWindows1250;
    constexpr CodePage kIso = CodePage::kIso88592;
    constexpr CodePage kDos = CodePage::kDos852;
    const std::vector<TakeBackCase> cases{
        // „ and €, which ISO 8859-2 lacks and Windows-1250 has: their bytes.
        {kIso, kWin, "&#8222;a&#8364;",
         "\x84"
         "a\x80"},
        // č both pages have: the page held the reference itself, it stays.
        {kIso, kWin, "&#269;", "&#269;"},
        // Other forms of the same character stay: hex, a leading zero, no semicolon, a name.
        {kIso, kWin, "&#x201E; &#08222; &#8222 &bdquo; &#;",
         "&#x201E; &#08222; &#8222 &bdquo; &#;"},
        // A character the new page lacks too, one past the code pages, one of eight digits.
        {kIso, kWin, "&#9472;&#128512;&#12345678;", "&#9472;&#128512;&#12345678;"},
        // The C1 control that Windows-1250 writes as a reference (its 0x80 is €) comes back.
        {kWin, kIso, "&#128;", "\x80"},
        // A box-drawing sign of DOS 852, as Windows-1250 keeps it.
        {kWin, kDos, "&#9472;", "\xC4"},
        // An ampersand alone, at the end, and in a name.
        {kIso, kWin, "a & b &amp; &", "a & b &amp; &"},
        // Windows-1250 holds „ itself: a reference to it in its page stays; its byte goes to a
        // reference in ISO 8859-2.
        {kWin, kIso, "&#8222;\x84", "&#8222;&#8222;"},
    };
    // Alone, stops close together; and amid plain text, stops far apart: the two ways the pass
    // puts the page together.
    const std::string plain(300, 'x');
    for (const TakeBackCase& c : cases) {
        const WholePageResult result =
            CodePagePass(c.from, c.to)
                .Apply(c.text, LackingRule::kReference, ReferenceRule::kTakeBack);
        ASSERT_TRUE(result.converted()) << c.text;
        EXPECT_EQ(result.text, c.expected)
            << Name(c.from) << " => " << Name(c.to) << ": " << c.text;
        EXPECT_EQ(
            CodePagePass(c.from, c.to)
                .Apply(plain + c.text + plain, LackingRule::kReference, ReferenceRule::kTakeBack)
                .text,
            plain + c.expected + plain)
            << c.text;
        // Under kKeep every reference is text.
        EXPECT_EQ(CodePagePass(c.from, c.to)
                      .Apply(c.text, LackingRule::kReference, ReferenceRule::kKeep)
                      .text,
                  CodePageToCodePage(c.text, c.from, c.to, LackingRule::kReference).text);
    }
}

}  // namespace
}  // namespace velmora
