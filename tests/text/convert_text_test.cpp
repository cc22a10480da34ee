// The replacement pass: letters between every pair of built-in tables, the order of the
// entries, the matching of the search text, and the limits of an entry.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "support/published_tables.h"
#include "tables/code_table.h"
#include "base/platform_error.h"
#include "text/applied_entries.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text_test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Hex;

// The built-in tables as they are published, so that the expected texts never come from the
// tables under test.
using testing::kNewTableNames;
using testing::kOldTableNames;
using testing::Published;
using testing::PublishedTable;

// The working tables as the walker prepares them for a folder: copies of the chosen tables with
// the search and replacement texts in entry 0.
struct Working {
    CodeTable from;
    CodeTable to;
    ConversionPlan plan;
};

Working Prepare(const std::string& old_name, const std::string& new_name, bool letters, bool search,
                bool case_sensitive, const std::string& search_text,
                const std::string& replacement) {
    Working w;
    const CodeTable* from = FindCodeTable(old_name, CustomTables{});
    const CodeTable* to = FindCodeTable(new_name, CustomTables{});
    EXPECT_NE(from, nullptr) << old_name;
    EXPECT_NE(to, nullptr) << new_name;
    if (from)
        w.from = *from;
    if (to)
        w.to = *to;
    if (!w.from.empty())
        w.from[0] = search_text;
    if (!w.to.empty())
        w.to[0] = replacement;
    PlanInputs in;
    in.old_table_name = old_name;
    in.convert_letters = letters;
    in.search_replace = search;
    in.case_sensitive = case_sensitive;
    w.plan = ComputeConversionPlan(in);
    return w;
}

// The pass in both of its forms; they must agree, and the result is checked by the caller.
std::string Convert(const CodeTable& from, const CodeTable& to, const ConversionPlan& plan,
                    const std::string& text) {
    const std::string plain = ConvertTextPlain(text, from, to, plan);
    const std::string fast = ConvertText(text, from, to, plan);
    EXPECT_EQ(Hex(fast), Hex(plain)) << "ConvertText and ConvertTextPlain differ on " << Hex(text);
    return plain;
}

std::string Convert(const Working& w, const std::string& text) {
    return Convert(w.from, w.to, w.plan, text);
}

// Every letter once in order and once backwards, between separators that no table holds.
std::string LetterText(const PublishedTable& t) {
    std::string s = "x";
    for (int i = 0; i < 10; ++i)
        s += t.letters[i] + " ";
    s += "/";
    for (int i = 9; i >= 0; --i)
        s += "-" + t.letters[i];
    return s + ".";
}

using Pair = std::tuple<std::string, std::string>;

class LetterPairs : public ::testing::TestWithParam<Pair> {};

TEST_P(LetterPairs, EveryLetterTakesItsNewForm) {
    const auto& [old_name, new_name] = GetParam();
    const Working w = Prepare(old_name, new_name, true, false, false, "", "");
    const std::string in = LetterText(Published(old_name));
    const std::string expected = LetterText(Published(new_name));
    EXPECT_EQ(Hex(Convert(w, in)), Hex(expected));
}

TEST_P(LetterPairs, HeaderAsSearchTextTakesTheNewHeaderAndLettersFollow) {
    const auto& [old_name, new_name] = GetParam();
    const PublishedTable& o = Published(old_name);
    const PublishedTable& n = Published(new_name);
    const Working w = Prepare(old_name, new_name, true, true, false, o.header, n.header);
    const std::string head = "<meta content=\"text/html; ";
    const std::string in = head + o.header + "\">" + LetterText(o);
    // An empty search text (the DOS 852 header) skips entry 0.
    const std::string& new_header = o.header.empty() ? o.header : n.header;
    const std::string expected = head + new_header + "\">" + LetterText(n);
    EXPECT_EQ(Hex(Convert(w, in)), Hex(expected));
}

std::string PairName(const ::testing::TestParamInfo<Pair>& info) {
    std::string name = std::get<0>(info.param) + "_to_" + std::get<1>(info.param);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllBuiltinPairs, LetterPairs,
                         ::testing::Combine(::testing::ValuesIn(kOldTableNames),
                                            ::testing::ValuesIn(kNewTableNames)),
                         PairName);

TEST(ConvertText, Dos852IsWalkedDownwardsSoEveryLetterEndsAtItsOwnCode) {
    // Đ (209) and ć (134) of DOS 852 become 208 and 230; walked upwards they would go on to
    // 240 (đ) and 138 (Š) in Windows-1250, or 240 and 169 in ISO 8859-2.
    struct Case {
        const char* target;
        std::string downwards;
        std::string upwards;
    };
    const std::string in = Bytes({209, ' ', 134});
    for (const Case& c : {Case{"Windows CP-1250", Bytes({208, ' ', 230}), Bytes({240, ' ', 138})},
                          Case{"ISO 8859-2", Bytes({208, ' ', 230}), Bytes({240, ' ', 169})}}) {
        for (bool search : {false, true}) {
            Working w = Prepare("MS DOS CP-852", c.target, true, search, false, "", "");
            EXPECT_EQ(w.plan.Step, -1);
            EXPECT_EQ(Hex(Convert(w, in)), Hex(c.downwards)) << c.target;
            // The same entries in ascending order show what the order prevents.
            w.plan = ConversionPlan{0, 10, 1, 1};
            EXPECT_EQ(Hex(Convert(w, in)), Hex(c.upwards)) << c.target;
        }
    }
}

TEST(ConvertText, SymbolicHtmlSwapsDjAndRoundTrips) {
    const Working there =
        Prepare("Windows CP-1250", "Symbolic HTML tags", true, false, false, "", "");
    const Working back =
        Prepare("Symbolic HTML tags", "Windows CP-1250", true, false, false, "", "");
    EXPECT_EQ(Convert(there, Bytes({208, ' ', 240})), "&#240; &#208;");
    EXPECT_EQ(Hex(Convert(back, "&#240; &#208;")), Hex(Bytes({208, ' ', 240})));

    const std::string windows = LetterText(Published("Windows CP-1250"));
    EXPECT_EQ(Hex(Convert(back, Convert(there, windows))), Hex(windows));
    // From the symbolic form to Unicode references, Đ stays Đ and đ stays đ.
    const Working unicode =
        Prepare("Symbolic HTML tags", "Unicode UTF-8", true, false, false, "", "");
    EXPECT_EQ(Convert(unicode, "&#240;&#208;"), "&#272;&#273;");
}

TEST(ConvertText, SearchTextBeforeLettersForOrdinaryOldTables) {
    // Windows to ISO: "Šuma" (Š in Windows codes) is found before Š is converted, and the
    // replacement "Ž" it inserts is converted by the letter entry that follows.
    const Working w =
        Prepare("Windows CP-1250", "ISO 8859-2", true, true, false, "\x8Auma", "\x8E");
    EXPECT_EQ(Hex(Convert(w,
                          "\x8Auma \x8E"
                          "aba")),
              Hex("\xAE \xAE"
                  "aba"));
}

TEST(ConvertText, SearchTextAfterLettersWhenOldTableIsDos852) {
    const std::string dos_text =
        "\xE6uma \xA6"
        "aba";  // Šuma Žaba in DOS 852
    struct Case {
        const char* label;
        std::string search;
        std::string replacement;
        std::string expected;
    };
    const Case cases[] = {
        {"the search text is written in the new table's codes", "\x8Auma", "X",
         "X \x8E"
         "aba"},
        {"the same text in the old table's codes no longer exists when entry 0 runs", "\xE6uma",
         "X",
         "\x8Auma \x8E"
         "aba"},
        {"what entry 0 inserts is not converted any more", "\x8Auma", "\xE6",
         "\xE6 \x8E"
         "aba"},
        {"without regard to case also when entry 0 comes last", "\x9AUMA", "X",
         "X \x8E"
         "aba"},
    };
    for (const Case& c : cases) {
        const Working w =
            Prepare("MS DOS CP-852", "Windows CP-1250", true, true, false, c.search, c.replacement);
        EXPECT_EQ(Hex(Convert(w, dos_text)), Hex(c.expected)) << c.label;
    }
}

struct SearchCase {
    const char* label;
    std::string text;
    std::string search;
    std::string replacement;
    bool case_sensitive;
    std::string expected;
};

TEST(ConvertText, SearchAndReplaceCases) {
    const std::vector<SearchCase> cases = {
        {"every mix of case", "CHARSET=Windows-1250;charset=windows-1250;ChArSeT=WINDOWS-1250",
         "charset=windows-1250", "charset=ISO-8859-2", false,
         "charset=ISO-8859-2;charset=ISO-8859-2;charset=ISO-8859-2"},
        {"exact", "CHARSET=Windows-1250;charset=windows-1250", "charset=windows-1250", "X", true,
         "CHARSET=Windows-1250;X"},
        {"Š/š by the code page's case pairs", "\x8AUMA \x8Auma \x9Auma \x9AUMA", "\x9Auma", "X",
         false, "X X X X"},
        {"Š/š exact", "\x8AUMA \x8Auma \x9Auma", "\x9Auma", "X", true, "\x8AUMA \x8Auma X"},
        {"Č/č",
         "\xC8"
         "a\xE8"
         "a",
         "\xE8"
         "A",
         "Y", false, "YY"},
        {"Ž/ž and Ł/ł", "\x8E\xA3 \x9E\xB3", "\x9E\xB3", "Z", false, "Z Z"},
        {"brackets and accents are no case pairs", "[{@`\xD7\xF7\xDF\xFF", "[", "#", false,
         "#{@`\xD7\xF7\xDF\xFF"},
        {"brace is no case pair of bracket", "{[", "{", "#", false, "#["},
        {"division sign is no case pair", "\xD7\xF7", "\xF7", "#", false, "\xD7#"},
        {"the match keeps the search text's length: sharp s", "SS ss \xDF", "\xDF", "X", false,
         "SS ss X"},
        {"double s never matches sharp s", "\xDF", "ss", "X", false, "\xDF"},
        {"overlapping, rebuilt", "aaa", "aa", "X", false, "Xa"},
        {"overlapping, in place", "aaa", "aa", "bb", false, "bba"},
        {"overlapping, four", "aaaa", "aa", "X", false, "XX"},
        {"replacement holds the search text", "abab", "ab", "xaby", false, "xabyxaby"},
        {"inserted text is not searched again", "abb", "ab", "ba", false, "bab"},
        {"at position 1 and at the very end, rebuilt", "ab-ab", "ab", "X", false, "X-X"},
        {"at position 1 and at the very end, in place", "ab-ab", "ab", "cd", false, "cd-cd"},
        {"the whole piece", "charset=x", "CHARSET=X", "y", false, "y"},
        {"empty replacement deletes", "a charset=x b charset=X", "charset=x", "", false, "a  b "},
        {"empty search skips entry 0", "charset=x", "", "Q", false, "charset=x"},
        {"search longer than the piece", "ab", "abc", "X", false, "ab"},
        {"empty piece", "", "ab", "X", false, ""},
        {"same texts both sides", "ab", "ab", "ab", false, "ab"},
        {"search differs from replacement only in case", "AB ab", "ab", "AB", false, "AB AB"},
        {"bytes 0 and 26 are ordinary",
         std::string("a\0b\x1A"
                     "c",
                     5),
         std::string("\0b", 2), "-", false,
         "a-\x1A"
         "c"},
    };
    for (const SearchCase& c : cases) {
        // Search only: entry 0 alone.
        const Working w = Prepare("Windows CP-1250", "ISO 8859-2", false, true, c.case_sensitive,
                                  c.search, c.replacement);
        ASSERT_EQ(w.plan,
                  (ConversionPlan{0, 0, 1, static_cast<std::int16_t>(c.case_sensitive ? 0 : 1)}));
        EXPECT_EQ(Hex(Convert(w, c.text)), Hex(c.expected)) << c.label;
    }
}

TEST(ConvertText, LettersStayExactWhenTheSearchIgnoresCase) {
    const Working w = Prepare("Windows CP-1250", "CROSCII CP-999", true, true, false, "zzz", "y");
    ASSERT_EQ(w.plan.CaseMode, 1);
    // Č č Š š Ž ž Ć ć into ^ ~ [ { @ ` ] }: the entry for Č never takes č and the other way round.
    EXPECT_EQ(Convert(w, "\xC8\xE8\x8A\x9A\x8E\x9E\xC6\xE6 ZZZ"), "^~[{@`]} y");
}

TEST(ConvertText, SameTableOnBothSidesOnlyEntry0Works) {
    for (const std::string& name : kOldTableNames) {
        const PublishedTable& t = Published(name);
        const Working w = Prepare(name, name, true, true, false, "charset=old", "charset=new");
        const std::string letters = LetterText(t);
        EXPECT_EQ(Hex(Convert(w, "charset=OLD " + letters)), Hex("charset=new " + letters)) << name;
    }
}

TEST(ConvertText, SixCharacterEntriesShortenByFivePerOccurrence) {
    struct Case {
        const char* target;
        std::string in;
        std::string expected;
        std::size_t occurrences;
    };
    const std::vector<Case> cases = {
        {"Windows CP-1250", "Kuca", "Kuca", 0},
        {"Windows CP-1250", "Ku&#263;a",
         "Ku\xE6"
         "a",
         1},
        {"Windows CP-1250", "&#352;&#353;&#382;", "\x8A\x9A\x9E", 3},
        {"CCDSZ", "&#272;ur&#273;evac &#268;a&#269;ak", "Durdevac Cacak", 4},
        {"MS DOS CP-852", "x&#381;&#381;", "x\xA6\xA6", 2},
    };
    for (const Case& c : cases) {
        const Working w = Prepare("Unicode UTF-8", c.target, true, false, false, "", "");
        const std::string out = Convert(w, c.in);
        EXPECT_EQ(out.size(), c.in.size() - 5 * c.occurrences) << c.in;
        EXPECT_EQ(Hex(out), Hex(c.expected)) << c.in;
    }
}

TEST(ConvertText, EmptyPlanAndEmptyPieceChangeNothing) {
    const Working w = Prepare("Windows CP-1250", "ISO 8859-2", true, true, false, "a", "b");
    EXPECT_EQ(Convert(w, ""), "");
    const ConversionPlan nothing{1, 0, 1, 1};
    EXPECT_EQ(Convert(w.from, w.to, nothing, "a\x8A"), "a\x8A");
    const ConversionPlan nothing_down{1, 10, -1, 1};
    EXPECT_EQ(Convert(w.from, w.to, nothing_down, "a\x8A"), "a\x8A");
}

using PassForm = std::string (*)(std::string, const CodeTable&, const CodeTable&,
                                 const ConversionPlan&);

// The error number the pass raises, or -1 when it returns.
int PassError(PassForm pass, const CodeTable& from, const CodeTable& to, const ConversionPlan& plan,
              const std::string& text) {
    try {
        pass(text, from, to, plan);
    } catch (const PlatformError& e) {
        EXPECT_FALSE(e.description().empty());
        return e.number();
    }
    return -1;
}

// The window's box gives the plan's CaseMode, and AppliedEntries gives every pass the same sense
// as the box again: case_sensitive, true where the text is matched exactly.
TEST(ConvertText, TheCaseBoxReachesThePassesInItsOwnSense) {
    const CodeTable from{"Charset", "\xC8", "\x8A"};
    const CodeTable to{"x", "^", "["};
    for (const bool case_sensitive : {false, true}) {
        PlanInputs inputs;
        inputs.old_table_name = "Windows CP-1250";
        inputs.case_sensitive = case_sensitive;
        const ConversionPlan plan = ComputeConversionPlan(inputs);
        EXPECT_EQ(plan.CaseMode, case_sensitive ? 0 : 1);
        // Entries 0 to 2 of these tables, with the box's CaseMode.
        const ConversionPlan entries_0_to_2{0, 2, 1, plan.CaseMode};
        const std::vector<AppliedEntry> entries = AppliedEntries(from, to, entries_0_to_2);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].case_sensitive, case_sensitive) << "the search text follows the box";
        EXPECT_TRUE(entries[1].case_sensitive) << "letters are always exact";
        EXPECT_TRUE(entries[2].case_sensitive) << "letters are always exact";
        for (PassForm pass : {&ConvertText, &ConvertTextPlain}) {
            EXPECT_EQ(pass("charset CHARSET Charset \xC8\xE8\x8A\x9A", from, to, entries_0_to_2),
                      case_sensitive ? "charset CHARSET x ^\xE8[\x9A" : "x x x ^\xE8[\x9A")
                << (case_sensitive ? "exact" : "any case");
        }
    }
}

TEST(ConvertText, EntryLongerThan32767IsAnOverflow) {
    const std::string longest(32767, 'a');
    const std::string too_long(32768, 'a');
    struct Case {
        const char* label;
        std::string search;
        std::string replacement;
    };
    for (PassForm pass : {&ConvertText, &ConvertTextPlain}) {
        for (const Case& c :
             {Case{"long search", too_long, "x"}, Case{"long replacement", "x", too_long},
              Case{"long search not in the piece", too_long + "b", ""}}) {
            const Working w = Prepare("Windows CP-1250", "ISO 8859-2", true, true, false, c.search,
                                      c.replacement);
            EXPECT_EQ(PassError(pass, w.from, w.to, w.plan, "x" + too_long), kErrOverflow)
                << c.label;
        }
        // A letter entry of a custom table is held to the same limit.
        EXPECT_EQ(PassError(pass, {"", too_long}, {"", "y"}, ConversionPlan{1, 1, 1, 1}, "abc"),
                  kErrOverflow);
    }
    // 32767 characters still fit.
    const Working fits = Prepare("Windows CP-1250", "ISO 8859-2", false, true, false, longest, "y");
    EXPECT_EQ(Convert(fits, "<" + longest + ">"), "<y>");
}

}  // namespace
}  // namespace velmora
