// The fast replacement pass against the plain one, byte for byte: every built-in pair with every
// option, search texts of every shape, random custom tables in both directions, and the errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "random_text.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/convert_text_fast.h"
#include "text/scan/scan.h"

namespace velmora {
namespace {

using testing::RandomText;

struct Outcome {
    bool threw = false;
    int number = 0;
    std::string text;  // the converted piece, or the error's description
};

template <typename F>
Outcome Run(F&& convert) {
    try {
        return {false, 0, convert()};
    } catch (const PlatformError& e) {
        return {true, e.number(), e.description()};
    }
}

std::string Hex(const std::string& s, std::size_t from, std::size_t n) {
    std::string out;
    for (std::size_t i = from; i < s.size() && i < from + n; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x ", static_cast<unsigned char>(s[i]));
        out += buf;
    }
    return out;
}

// How often the in-place form kept the piece where it stood, and how often it gave a copy.
struct InPlaceCounts {
    long in_place = 0;
    long copied = 0;
};
InPlaceCounts in_place_counts;

// Bytes around a piece converted in place; a pass that wrote past the piece would change them.
const std::string kGuard = "\xC8\xE8<a>\r\ncharset=windows-1250\xC8";

// ConvertTextInPlace on the piece standing inside a larger buffer, as a file's text holds it.
Outcome RunInPlace(const std::string& piece, const CodeTable& from, const CodeTable& to,
                   const ConversionPlan& plan) {
    std::string buffer = kGuard + piece + kGuard;
    Outcome outcome = Run([&] {
        std::string out;
        if (ConvertTextInPlace(buffer.data() + kGuard.size(), piece.size(), out, from, to, plan)) {
            ++in_place_counts.in_place;
            return buffer.substr(kGuard.size(), piece.size());
        }
        ++in_place_counts.copied;
        return out;
    });
    if (buffer.compare(0, kGuard.size(), kGuard) != 0 ||
        buffer.compare(buffer.size() - kGuard.size(), kGuard.size(), kGuard) != 0) {
        outcome.text = "wrote outside the piece";
    }
    return outcome;
}

::testing::AssertionResult Same(const char* form, const std::string& piece, const Outcome& fast,
                                const Outcome& plain) {
    if (fast.threw != plain.threw || fast.number != plain.number) {
        return ::testing::AssertionFailure()
               << form << " " << (fast.threw ? "threw " + std::to_string(fast.number) : "returned")
               << ", plain "
               << (plain.threw ? "threw " + std::to_string(plain.number) : "returned");
    }
    if (fast.text == plain.text)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < fast.text.size() && at < plain.text.size() && fast.text[at] == plain.text[at])
        ++at;
    const std::size_t from_at = at > 8 ? at - 8 : 0;
    return ::testing::AssertionFailure()
           << form << " and plain differ at " << at << " (lengths " << fast.text.size() << " and "
           << plain.text.size() << ")\n  piece: " << Hex(piece, from_at, 24) << "\n  " << form
           << ": " << Hex(fast.text, from_at, 24) << "\n  plain: " << Hex(plain.text, from_at, 24);
}

// Compares the fast form, and the fast form in place, with the plain one on one piece; on a
// difference, says where and what.
::testing::AssertionResult SameAsPlain(const std::string& piece, const CodeTable& from,
                                       const CodeTable& to, const ConversionPlan& plan) {
    const Outcome plain = Run([&] { return ConvertTextPlain(piece, from, to, plan); });
    const Outcome fast = Run([&] { return ConvertText(piece, from, to, plan); });
    ::testing::AssertionResult result = Same("fast", piece, fast, plain);
    if (!result)
        return result;
    return Same("in place", piece, RunInPlace(piece, from, to, plan), plain);
}

CodeTable Builtin(const std::string& name) {
    const CodeTable* table = FindCodeTable(name, CustomTables{});
    return table == nullptr ? CodeTable{} : *table;
}

// Both the vector forms and the plain loops of the fast passes are checked.
class Differential : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { fast::UseVectorPath(GetParam()); }
    void TearDown() override { fast::UseVectorPath(true); }
};

INSTANTIATE_TEST_SUITE_P(VectorAndPlainLoops, Differential, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vector" : "Loops"; });

std::size_t PieceLength(RandomText& random) {
    const int kind = random.Uniform(0, 99);
    if (kind < 5)
        return 0;
    if (kind < 85)
        return static_cast<std::size_t>(random.Uniform(1, 200));
    if (kind < 97)
        return static_cast<std::size_t>(random.Uniform(200, 2000));
    return static_cast<std::size_t>(random.Uniform(15990, 16100));
}

TEST_P(Differential, EveryBuiltinPairWithEveryOptionAndSearchText) {
    RandomText random(20240611);
    in_place_counts = {};
    for (const std::string& old_name : OldSelectorNames()) {
        for (const std::string& new_name : NewSelectorNames()) {
            const CodeTable old_table = Builtin(old_name);
            const CodeTable new_table = Builtin(new_name);
            // The headers of the two tables (the start-up texts), then texts of other shapes:
            // one byte, a letter of the tables, mixed case, text of character references, one
            // that overlaps itself, and a replacement that contains its search text.
            const std::vector<std::pair<std::string, std::string>> searches{
                {old_table[0], new_table[0]},
                {"", "x"},
                {"c", "C"},
                {"\x8a", "&#352;"},
                {"\xe8", ""},
                {"ChArSeT=", "charset="},
                {"&#268;", "\xc8"},
                {"aa", "aaa"},
                {"\x9a\x9a", "s"},
                {random.MixCase(old_table[0]), random.Piece(6)},
            };
            for (const auto& [search, replace] : searches) {
                for (int options = 0; options < 8; ++options) {
                    PlanInputs inputs;
                    inputs.old_table_name = old_name;
                    inputs.convert_letters = (options & 1) != 0;
                    inputs.search_replace = (options & 2) != 0;
                    inputs.case_sensitive = (options & 4) != 0;
                    const ConversionPlan plan = ComputeConversionPlan(inputs);
                    CodeTable from = old_table;
                    CodeTable to = new_table;
                    from[0] = search;
                    to[0] = replace;
                    const std::vector<std::string> extra{search, replace, random.MixCase(search)};
                    for (int n = 0; n < 6; ++n) {
                        const std::string piece = random.Piece(PieceLength(random), extra);
                        ASSERT_TRUE(SameAsPlain(piece, from, to, plan))
                            << old_name << " => " << new_name << ", search \"" << search
                            << "\", options " << options;
                    }
                }
            }
        }
    }
    // The pieces took both ways: kept where they stood, and given bytes of their own.
    EXPECT_GT(in_place_counts.in_place, 1000);
    EXPECT_GT(in_place_counts.copied, 1000);
}

// Random custom tables: texts over a few bytes, so that entries are prefixes of others, overlap
// themselves and each other, repeat, write what a later entry looks for, or delete; plans of
// every range in both directions.
TEST_P(Differential, RandomCustomTablesInBothDirections) {
    RandomText random(77031);
    const std::vector<std::string> alphabets{"ab", "ab&#;", "\x8a\x9a\xe8\xc8", "a\x8a&#;1"};
    for (int round = 0; round < 1500; ++round) {
        const std::string& letters = alphabets[static_cast<std::size_t>(
            random.Uniform(0, static_cast<int>(alphabets.size()) - 1))];
        const int count = random.Uniform(1, 12);
        CodeTable from(static_cast<std::size_t>(count) + 1);
        CodeTable to(static_cast<std::size_t>(count) + 1);
        for (int e = 0; e <= count; ++e) {
            from[e] = random.ShortText(random.Chance(60) ? 1 : 4, letters);
            to[e] = random.ShortText(random.Chance(50) ? 1 : 5, letters);
        }
        // Chains, prefixes and repeats on purpose.
        for (int e = 0; e < count; ++e) {
            if (random.Chance(20))
                to[e] = from[e + 1];
            if (random.Chance(10))
                from[e + 1] = from[e] + random.ShortText(2, letters);
            if (random.Chance(5))
                from[e + 1] = from[e];
            if (random.Chance(5))
                to[e] = to[e] + from[e];
        }
        ConversionPlan plan;
        plan.Step = random.Chance(50) ? 1 : -1;
        const int a = random.Uniform(0, count);
        const int b = random.Uniform(0, count);
        plan.FirstEntry =
            static_cast<std::int16_t>(plan.Step > 0 ? std::min(a, b) : std::max(a, b));
        plan.LastEntry = static_cast<std::int16_t>(plan.Step > 0 ? std::max(a, b) : std::min(a, b));
        plan.CaseMode = static_cast<std::int16_t>(random.Uniform(0, 1));
        std::vector<std::string> extra;
        for (int e = 0; e <= count; ++e) {
            if (!from[e].empty())
                extra.push_back(from[e]);
            if (!to[e].empty())
                extra.push_back(to[e]);
        }
        for (int n = 0; n < 4; ++n) {
            const std::string piece = random.Piece(PieceLength(random) / 2, extra);
            ASSERT_TRUE(SameAsPlain(piece, from, to, plan))
                << "round " << round << ", plan " << plan.FirstEntry << ".." << plan.LastEntry
                << " step " << plan.Step;
        }
    }
}

// A piece cut where UntouchedStart says converts, its two sides apart, into the piece's own new
// bytes, for random custom tables (which ignore the letter case in half of the plans) and the
// built-in pairs with their search text; and the cut is after the last byte no entry can match.
TEST_P(Differential, PiecesCutWhereNoEntryReachesConvertAsTheWholePiece) {
    RandomText random(1252);
    const auto& lower = Cp1250LowerTable();
    long cuts = 0;
    for (int round = 0; round < 800; ++round) {
        const int count = random.Uniform(1, 8);
        CodeTable from(static_cast<std::size_t>(count) + 1);
        CodeTable to(static_cast<std::size_t>(count) + 1);
        for (int e = 0; e <= count; ++e) {
            from[e] = random.ShortText(random.Chance(50) ? 1 : 5, "aB\x8a\xe8 <>");
            to[e] = random.ShortText(random.Chance(50) ? 1 : 4, "aB\x8a\xe8 <>x");
            if (random.Chance(20) && e > 0)
                to[e - 1] = from[e];
        }
        ConversionPlan plan;
        plan.Step = 1;
        plan.FirstEntry = 0;
        plan.LastEntry = static_cast<std::int16_t>(count);
        plan.CaseMode = static_cast<std::int16_t>(random.Uniform(0, 1));
        const ConversionProgram program = ConversionProgram::Prepare(from, to, plan);
        std::vector<std::string> extra;
        for (int e = 0; e <= count; ++e) {
            if (!from[e].empty())
                extra.push_back(from[e]);
        }
        const std::string piece =
            random.Piece(static_cast<std::size_t>(random.Uniform(0, 300)), extra);
        const std::string whole = ConvertTextPlain(piece, from, to, plan);
        for (std::size_t k = 0; k <= piece.size(); ++k) {
            const std::size_t cut = program.UntouchedStart(std::string_view(piece).substr(0, k));
            ASSERT_LE(cut, k);
            // The bytes after the cut are all bytes some entry can match.
            for (std::size_t i = cut; i < k; ++i) {
                bool matched = false;
                for (int e = 0; e <= count && !matched; ++e) {
                    for (const char c : from[e]) {
                        const auto a = static_cast<unsigned char>(c);
                        const auto b = static_cast<unsigned char>(piece[i]);
                        matched = matched || a == b ||
                                  (plan.CaseMode == 1 && e == 0 && lower[a] == lower[b]);
                    }
                }
                ASSERT_TRUE(matched) << "round " << round << ": byte " << i << " before " << k;
            }
            if (cut == 0)
                continue;
            ++cuts;
            ASSERT_EQ(ConvertTextPlain(piece.substr(0, cut), from, to, plan) +
                          ConvertTextPlain(piece.substr(cut), from, to, plan),
                      whole)
                << "round " << round << ", cut at " << cut;
            ASSERT_EQ(program.Apply(piece.substr(0, cut)) + program.Apply(piece.substr(cut)), whole)
                << "round " << round << ", cut at " << cut;
        }
    }
    EXPECT_GT(cuts, 10000);
}

// Tables whose texts look like character references ("&#12;", "#1", "&2;", now and then longer
// than 8 characters): many of them can share one scan and some cannot (a prefix of another, an
// overlap, an output that another entry looks for, an empty output between the halves of
// another's text). Pieces are made of whole texts, their beginnings and their ends, so every
// such case meets the text it changes.
TEST_P(Differential, TablesOfReferenceLikeTexts) {
    RandomText random(90210);
    const std::vector<std::string> heads{"&#", "&", "#", "&#1"};
    const std::vector<std::string> tails{";", ";", ";", "", "#"};
    auto reference = [&] {
        std::string text = heads[static_cast<std::size_t>(random.Uniform(0, 3))];
        text += random.ShortText(random.Chance(15) ? 8 : 2, "12");  // some longer than 8
        text += tails[static_cast<std::size_t>(random.Uniform(0, 4))];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const int count = random.Uniform(2, 10);
        CodeTable from(static_cast<std::size_t>(count) + 1);
        CodeTable to(static_cast<std::size_t>(count) + 1);
        for (int e = 0; e <= count; ++e) {
            from[e] = reference();
            const int kind = random.Uniform(0, 9);
            to[e] = kind < 4 ? reference() : kind < 7 ? std::string(1, "xyz"[kind - 4]) : "";
        }
        ConversionPlan plan;
        plan.Step = random.Chance(50) ? 1 : -1;
        plan.FirstEntry = static_cast<std::int16_t>(plan.Step > 0 ? 0 : count);
        plan.LastEntry = static_cast<std::int16_t>(plan.Step > 0 ? count : 0);
        plan.CaseMode = static_cast<std::int16_t>(random.Uniform(0, 1));
        // Pieces of whole texts, their beginnings and ends, and texts cut in two with another
        // text in between.
        std::vector<std::string> parts;
        for (int e = 0; e <= count; ++e) {
            for (const std::string& text : {from[e], to[e]}) {
                for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                    parts.push_back(text.substr(0, cut));
                    parts.push_back(text.substr(cut));
                    parts.push_back(text.substr(0, cut) +
                                    from[static_cast<std::size_t>(random.Uniform(0, count))] +
                                    text.substr(cut));
                }
            }
        }
        for (int n = 0; n < 3; ++n) {
            std::string piece;
            const int length = random.Uniform(0, 60);
            while (static_cast<int>(piece.size()) < length)
                piece += parts[static_cast<std::size_t>(
                    random.Uniform(0, static_cast<int>(parts.size()) - 1))];
            ASSERT_TRUE(SameAsPlain(piece, from, to, plan)) << "round " << round;
        }
    }
}

// Custom tables read as the plan of a custom old table gives them: entry 0 first, then 1 to N.
TEST_P(Differential, CustomTablesThroughTheirPlan) {
    RandomText random(5150);
    for (int round = 0; round < 300; ++round) {
        const int count = random.Uniform(0, 20);
        CodeTable from(static_cast<std::size_t>(count) + 1);
        CodeTable to(static_cast<std::size_t>(count) + 1);
        for (int e = 0; e <= count; ++e) {
            const auto& tokens = random.tokens();
            from[e] = tokens[static_cast<std::size_t>(
                random.Uniform(0, static_cast<int>(tokens.size()) - 1))];
            to[e] = tokens[static_cast<std::size_t>(
                random.Uniform(0, static_cast<int>(tokens.size()) - 1))];
        }
        PlanInputs inputs;
        inputs.old_table_name = "Moja tablica";
        inputs.custom_name1 = "Moja tablica";
        inputs.custom_count = static_cast<std::int16_t>(count);
        inputs.custom_loaded = true;
        inputs.convert_letters = random.Chance(70);
        inputs.search_replace = random.Chance(70);
        inputs.case_sensitive = random.Chance(50);
        const ConversionPlan plan = ComputeConversionPlan(inputs);
        for (int n = 0; n < 4; ++n) {
            ASSERT_TRUE(SameAsPlain(random.Piece(PieceLength(random)), from, to, plan))
                << "round " << round;
        }
    }
}

// The searcher against std::string_view::find, on lowered texts when ignoring case: the
// needle's rarest byte absent from the text, now and then in it, or in almost every block, so
// that the filter of quiet blocks takes each of its ways; matches near block edges and the end.
TEST_P(Differential, SearcherFindsWhatFindFinds) {
    RandomText random(20241222);
    const auto& lower = Cp1250LowerTable();
    const auto lowered = [&](std::string text) {
        for (char& c : text)
            c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
        return text;
    };
    const std::vector<std::string> needles{"charset=windows-1250",
                                           "-1",
                                           "\xc8"
                                           "a",
                                           "ab",
                                           "aaaa",
                                           "x=\"y\"",
                                           "\x9a\x9a\x9a"};
    for (const std::string& needle : needles) {
        for (const bool case_sensitive : {true, false}) {
            const fast::Searcher searcher(needle, case_sensitive);
            for (int round = 0; round < 60; ++round) {
                const std::size_t length = static_cast<std::size_t>(random.Uniform(0, 3000));
                // The density of the needle's own bytes in the text.
                const int density = round % 3 == 0 ? 0 : round % 3 == 1 ? 2 : 60;
                std::string hay;
                while (hay.size() < length) {
                    if (random.Uniform(0, 99) < density)
                        hay += needle[static_cast<std::size_t>(
                            random.Uniform(0, static_cast<int>(needle.size()) - 1))];
                    else
                        hay += static_cast<char>('b' + random.Uniform(0, 20));
                }
                if (round % 2 == 0 && !hay.empty()) {
                    const std::size_t at =
                        static_cast<std::size_t>(random.Uniform(0, static_cast<int>(hay.size())));
                    hay.insert(at, case_sensitive ? needle : random.MixCase(needle));
                }
                const std::string hay_key = case_sensitive ? hay : lowered(hay);
                const std::string needle_key = case_sensitive ? needle : lowered(needle);
                for (std::size_t start = 0;;) {
                    const std::size_t want = std::string_view(hay_key).find(needle_key, start);
                    const std::size_t got = searcher.Find(hay, start);
                    ASSERT_EQ(got, want) << "needle \"" << needle << "\", length " << hay.size()
                                         << ", start " << start << ", round " << round;
                    if (want == std::string_view::npos)
                        break;
                    start = want + 1;
                }
            }
        }
    }
}

TEST(DifferentialErrors, SameErrorForTheSamePlanAndTables) {
    const CodeTable win = Builtin("Windows CP-1250");
    const CodeTable short_table{"", "a", "b"};
    CodeTable long_entry = win;
    long_entry[3] = std::string(static_cast<std::size_t>(kMaxEntryLength) + 1, 'x');
    CodeTable long_search = win;
    long_search[0] = std::string(static_cast<std::size_t>(kMaxEntryLength) + 1, 'c');
    struct Case {
        const char* what;
        CodeTable from;
        CodeTable to;
        ConversionPlan plan;
    };
    const std::vector<Case> cases{
        {"new table too short", win, short_table, {0, 10, 1, 1}},
        {"old table too short, descending", short_table, win, {10, 0, -1, 1}},
        {"entry too long", win, long_entry, {0, 10, 1, 1}},
        {"search text too long", long_search, win, {0, 10, 1, 0}},
        {"too long before too short", long_entry, short_table, {1, 10, 1, 1}},
        {"too short before too long", long_entry, short_table, {10, 1, -1, 1}},
        {"negative index", win, win, {-1, 3, 1, 1}},
        {"skipped long entry equal on both sides", long_entry, long_entry, {0, 10, 1, 1}},
    };
    for (const Case& c : cases) {
        for (const std::string& piece : {std::string(), std::string("\x8a\xe8 charset=x")}) {
            EXPECT_TRUE(SameAsPlain(piece, c.from, c.to, c.plan)) << c.what;
        }
    }
}

// ConvertText keeps nothing from one call to the next: tables changed in place between calls
// (entry 0 per folder, a new table) and new plans take effect at once.
TEST(DifferentialCalls, ChangedTablesAndPlansTakeEffectAtOnce) {
    CodeTable from = Builtin("Windows CP-1250");
    CodeTable to = Builtin("ISO 8859-2");
    ConversionPlan plan{0, 10, 1, 1};
    const std::string piece = "charset=windows-1250 \x8a\x9a\x8e\x9e \xe8 abc";
    auto check = [&](const char* step) {
        EXPECT_TRUE(SameAsPlain(piece, from, to, plan)) << step;
        EXPECT_EQ(ConvertText(piece, from, to, plan), ConvertTextPlain(piece, from, to, plan))
            << step << " (second call)";
    };
    check("start");
    from[0] = "abc";
    to[0] = "x";
    check("new search text");
    to[2] = "C";
    check("new letter entry");
    plan.CaseMode = 0;
    from[0] = "ABC";
    check("exact search");
    plan = {10, 0, -1, 1};
    check("descending");
    to = Builtin("Unicode UTF-8");
    check("other new table");
    from[0] = "";
    check("empty search text");
}

// The fast forms are taken where they apply; the differential tests above prove them equal.
TEST(DifferentialPasses, BuiltinPairsGetTheirFastForms) {
    struct Case {
        const char* old_name;
        const char* new_name;
        bool search;
        std::vector<std::string> kinds;
    };
    const std::vector<Case> cases{
        {"Windows CP-1250", "ISO 8859-2", true, {"search+map"}},
        {"Windows CP-1250", "ISO 8859-2", false, {"map"}},
        {"MS DOS CP-852", "Windows CP-1250", true, {"map", "search"}},
        {"ISO 8859-2", "Windows CP-1250", true, {"search", "map"}},
        {"ISO 8859-2", "CROSCII CP-999", false, {"map"}},
        {"Windows CP-1250", "CCDSZ", false, {"map"}},
        {"Windows CP-1250", "Unicode UTF-8", true, {"search", "expand"}},
        {"Unicode UTF-8", "Windows CP-1250", true, {"search", "fused"}},
        {"Symbolic HTML tags", "Unicode UTF-8", false, {"fused"}},
        {"Windows CP-1250", "Windows CP-1250", false, {}},
    };
    for (const Case& c : cases) {
        PlanInputs inputs;
        inputs.old_table_name = c.old_name;
        inputs.search_replace = c.search;
        CodeTable from = Builtin(c.old_name);
        CodeTable to = Builtin(c.new_name);
        if (from[0].empty())
            from[0] = "charset=x";
        const auto program = ConversionProgram::Prepare(from, to, ComputeConversionPlan(inputs));
        EXPECT_EQ(program.PassKinds(), c.kinds) << c.old_name << " => " << c.new_name;
    }
}

}  // namespace
}  // namespace velmora
