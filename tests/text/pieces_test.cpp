// Cutting a text into pieces at line ends and joining them back with CR LF.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "support/join_pieces.h"
#include "text/pieces.h"
#include "text/strip_tags.h"
#include "text_test_support.h"

namespace velmora {
namespace {

const PauseCheck kNeverStop = [] { return false; };

std::vector<std::string> Split(const std::string& text) {
    auto pieces = SplitPieces(text, kNeverStop);
    EXPECT_TRUE(pieces.has_value());
    return pieces.value_or(std::vector<std::string>{});
}

// Line n (1-based) of 98 characters, its number at the front so that every line differs.
std::string Line98(int n) {
    std::string line = "L" + std::to_string(n) + ":";
    line.resize(98, static_cast<char>('a' + n % 26));
    return line;
}

// Lines first..last joined by CR LF, without a line end after the last.
std::string Lines98(int first, int last) {
    std::string out;
    for (int n = first; n <= last; ++n) {
        if (n > first)
            out += "\r\n";
        out += Line98(n);
    }
    return out;
}

std::string Filler(std::size_t n) {
    return std::string(n, 'a');
}

// A text of 15990 to 65989 bytes of CR, LF and letters in a mix of its own, long enough for
// several cuts.
std::string MixedText(std::mt19937& rng) {
    const char alphabet[] = {'a', 'b', '\r', '\n'};
    std::string text(15990 + rng() % 50000, 'a');
    const unsigned line_end_odds = 2 + rng() % 400;
    for (char& c : text) {
        const unsigned r = rng() % line_end_odds;
        c = r < 2 ? alphabet[2 + rng() % 2] : alphabet[rng() % 2];
    }
    return text;
}

struct CutCase {
    const char* label;
    std::string text;
    std::vector<std::size_t> piece_lengths;
    bool written_back_unchanged;  // otherwise the text gains a CR LF at its end
};

std::vector<CutCase> CutCases() {
    return {
        {"empty", "", {0}, false},
        {"short, ending with CR LF", "ab\r\ncd\r\n", {6}, true},
        {"short, last line without CR LF", "ab\r\ncd", {6}, false},
        {"15999 ending with CR LF", Filler(15997) + "\r\n", {15997}, true},
        {"15999 without CR", Filler(15999), {15999}, false},
        {"16000 ending with CR LF: CR at 15999, before the first searched position",
         Filler(15998) + "\r\n",
         {16000},
         false},
        {"16000 without CR", Filler(16000), {16000}, false},
        {"16001 ending with CR LF: CR at 16000, empty last piece dropped",
         Filler(15999) + "\r\n",
         {15999},
         true},
        {"16001 ending with CR LF and one more line",
         Filler(15999) + "\r\nx\r\n",
         {15999, 1},
         true},
        {"only CR LF before 16000 stays inside the piece",
         Filler(100) + "\r\n" + Filler(20000),
         {20102},
         false},
        {"first CR at or after 16000 is the cut",
         Filler(15998) + "\r\n" + Filler(500) + "\r\nx",
         {16500, 1},
         false},
        {"cut exactly at 16000", Filler(15999) + "\r\n" + Filler(10), {15999, 10}, false},
        {"a later cut is searched for from 16000 after the piece's start",
         Filler(15999) + "\r\n" + std::string(15999, 'b') + "\r\n" + std::string(16000, 'c') +
             "\r\nx",
         {15999, 32001, 1},
         false},
        {"an empty last line right after the last cut stays",
         Filler(15999) + "\r\n\r\n",
         {15999, 0},
         true},
        {"remainder without CR is the last piece",
         Filler(15999) + "\r\n" + Filler(40000),
         {15999, 40000},
         false},
        {"LF-only line ends: one piece",
         [] {
             std::string s;
             for (int i = 0; i < 600; ++i)
                 s += Filler(99) + "\n";
             return s;
         }(),
         {60000},
         false},
    };
}

TEST(SplitPieces, CutsAndWhatARewriteGivesBack) {
    for (const CutCase& c : CutCases()) {
        const std::vector<std::string> pieces = Split(c.text);
        std::vector<std::size_t> lengths;
        for (const std::string& piece : pieces)
            lengths.push_back(piece.size());
        EXPECT_EQ(lengths, c.piece_lengths) << c.label;
        EXPECT_LE(pieces.size(), c.text.size() / 16000 + 1) << c.label;
        const std::string joined = JoinPieces(pieces);
        EXPECT_EQ(joined, c.written_back_unchanged ? c.text : c.text + "\r\n") << c.label;
    }
}

TEST(SplitPieces, LinesOf98CharactersGive161LinesPerPiece) {
    std::string text;
    for (int n = 1; n <= 400; ++n)
        text += Line98(n) + "\r\n";
    const std::vector<std::string> pieces = Split(text);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], Lines98(1, 161));
    EXPECT_EQ(pieces[1], Lines98(162, 322));
    EXPECT_EQ(pieces[2], Lines98(323, 400));
    EXPECT_EQ(JoinPieces(pieces), text);
}

TEST(SplitPieces, PauseCheckRunsOnlyForLongTextsAndStops) {
    int calls = 0;
    const PauseCheck stop_always = [&] {
        ++calls;
        return true;
    };
    EXPECT_TRUE(SplitPieces(Filler(15997) + "\r\n", stop_always).has_value());
    EXPECT_TRUE(SplitPieces("", stop_always).has_value());
    EXPECT_EQ(calls, 0);

    EXPECT_FALSE(SplitPieces(Filler(16000), stop_always).has_value());
    EXPECT_EQ(calls, 1);

    // 400 lines of 100 characters: one check before the first cut, one before each later
    // search, and one that finds too little text left for another cut.
    std::string text;
    for (int n = 1; n <= 400; ++n)
        text += Line98(n) + "\r\n";
    calls = 0;
    const PauseCheck count = [&] {
        ++calls;
        return false;
    };
    EXPECT_TRUE(SplitPieces(text, count).has_value());
    EXPECT_EQ(calls, 3);
    for (int stop_at = 1; stop_at <= 3; ++stop_at) {
        calls = 0;
        const PauseCheck stop_later = [&] { return ++calls == stop_at; };
        EXPECT_FALSE(SplitPieces(text, stop_later).has_value()) << stop_at;
        EXPECT_EQ(calls, stop_at);
    }
}

TEST(SplitPieces, LoneCrLineEndsLoseNoCharacter) {
    // Lines of 98 characters ended by CR alone: no CR is followed by LF, so nothing is cut.
    std::string text;
    for (int n = 1; n <= 400; ++n)
        text += Line98(n) + "\r";
    ASSERT_GT(text.size(), 16000u);
    EXPECT_EQ(JoinPieces(Split(text)), text + "\r\n");

    // Lone CRs at and after the searched positions, a CR LF further on: the cut is at the CR LF
    // and every other character stays.
    std::string mixed = Filler(15999) + "\r\r" + Filler(100) + "\r" + "\r\n" + Filler(50) + "\r";
    const std::vector<std::string> pieces = Split(mixed);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], Filler(15999) + "\r\r" + Filler(100) + "\r");
    EXPECT_EQ(pieces[1], Filler(50) + "\r");
    EXPECT_EQ(JoinPieces(pieces), mixed + "\r\n");
}

TEST(SplitPieces, NoCharacterIsEverLost) {
    // Texts of CR, LF and letters in every mix, long enough for several cuts: joined back they
    // are the text, or the text followed by one CR LF.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 60; ++round) {
        const std::string text = MixedText(rng);
        const std::size_t length = text.size();
        const std::vector<std::string> pieces = Split(text);
        ASSERT_FALSE(pieces.empty());
        ASSERT_LE(pieces.size(), length / 16000 + 1);
        if (pieces.size() > 1) {
            EXPECT_GE(pieces[0].size(), 15999u) << round;
            for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
                EXPECT_GE(pieces[i].size(), 16000u) << round << " piece " << i;
        }
        const std::string joined = JoinPieces(pieces);
        const bool same = joined == text;
        const bool plus_line_end = joined == text + "\r\n";
        EXPECT_TRUE(same || plus_line_end) << "round " << round << ", length " << length;
    }
}

// The stretches a rewrite writes from pieces that stand in the text, some of them replaced by
// bytes of their own, give exactly what JoinPieces gives for the same pieces.
TEST(PieceStretches, GiveTheJoinedPiecesWithAsFewStretchesAsTheyStand) {
    std::mt19937 rng(20241222);
    std::vector<std::string> texts;
    for (const CutCase& c : CutCases())
        texts.push_back(c.text);
    for (int round = 0; round < 40; ++round)
        texts.push_back(MixedText(rng));
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string& text = texts[t];
        const std::optional<std::vector<PieceSpan>> spans = SplitPieceSpans(text, kNeverStop);
        ASSERT_TRUE(spans.has_value());
        // All pieces where they stand: a text written back unchanged is one stretch, else the
        // text's pieces with the CR LF it lacks at the end.
        std::vector<std::string_view> views;
        std::vector<std::string> copies;
        for (const PieceSpan& span : *spans) {
            views.emplace_back(text.data() + span.offset, span.length);
            copies.emplace_back(views.back());
        }
        ASSERT_EQ(copies, Split(text)) << "text " << t;
        const std::vector<std::string_view> whole = PieceStretches(views, text);
        std::string joined;
        for (const std::string_view stretch : whole)
            joined += stretch;
        EXPECT_EQ(joined, JoinPieces(copies)) << "text " << t;
        EXPECT_LE(whole.size(), joined == text ? 1u : 2u) << "text " << t;

        // Some pieces with bytes of their own (the same, the same with a letter more, or none at
        // all), and some that stand elsewhere in the text.
        std::vector<std::string> own(views.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            switch (rng() % 5) {
                case 4: {
                    const std::size_t at = rng() % (text.size() + 1);
                    views[i] = std::string_view(text).substr(at, rng() % 40);
                    copies[i] = std::string(views[i]);
                    break;
                }
                case 0:
                    own[i] = copies[i];
                    views[i] = own[i];
                    break;
                case 1:
                    copies[i] += "x";
                    own[i] = copies[i];
                    views[i] = own[i];
                    break;
                case 2:
                    copies[i].clear();
                    views[i] = own[i];
                    break;
                default:
                    break;
            }
        }
        joined.clear();
        for (const std::string_view stretch : PieceStretches(views, text))
            joined += stretch;
        EXPECT_EQ(joined, JoinPieces(copies)) << "text " << t << " with bytes of their own";
    }
}

// A text of 400 lines of 98 characters; line 161 ends piece 0 and line 162 begins piece 1.
struct StraddleText {
    std::string text;
    void SetLine(int n, const std::string& line) {
        std::string padded = line;
        padded.resize(98, '.');
        text.replace(static_cast<std::size_t>(n - 1) * 100, 98, padded);
    }
    void SetLineEnd(int n, const std::string& tail) {
        text.replace(static_cast<std::size_t>(n - 1) * 100 + 98 - tail.size(), tail.size(), tail);
    }
    StraddleText() {
        for (int n = 1; n <= 400; ++n)
            text += Line98(n) + "\r\n";
    }
};

// A pass over each piece by itself: what it finds inside piece 0 is edited, the same text across
// the cut between pieces 0 and 1 is left as it stands.
struct StraddleCase {
    const char* label;
    std::string tail;         // the end of lines 20 and 161
    std::string head_inside;  // the start of line 21, in piece 0
    std::string head_across;  // the start of line 162, the first line of piece 1
    std::function<std::string(const std::string&)> pass;
    std::size_t at;      // where the edited text stands in the text
    std::string inside;  // the text the pass finds there
    std::string edited;  // what the pass puts in its place
};

std::vector<StraddleCase> StraddleCases() {
    const CodeTable from{"end\r\nbegin"};
    const CodeTable to{"joined"};
    const ConversionPlan search_only{0, 0, 1, 1};
    return {
        {"search text", "END", "BEGIN", "BEGIN",
         [=](const std::string& piece) { return ConvertText(piece, from, to, search_only); },
         19 * 100 + 95, "END\r\nBEGIN", "joined"},
        // The tag inside piece 0 goes with the line end inside it.
        {"tag", "<span", "class=x>", "class=y>",
         [](const std::string& piece) { return StripTags(piece); }, 19 * 100 + 93,
         "<span\r\nclass=x>", ""},
    };
}

TEST(SplitPieces, AnEditAcrossACutStays) {
    for (const StraddleCase& c : StraddleCases()) {
        StraddleText t;
        t.SetLineEnd(20, c.tail);
        t.SetLine(21, c.head_inside);
        t.SetLineEnd(161, c.tail);
        t.SetLine(162, c.head_across);
        std::vector<std::string> pieces = Split(t.text);
        ASSERT_EQ(pieces.size(), 3u) << c.label;
        for (std::string& piece : pieces)
            piece = c.pass(piece);
        const std::string out = JoinPieces(pieces);

        std::string expected = t.text;
        ASSERT_EQ(expected.substr(c.at, c.inside.size()), c.inside) << c.label;
        expected.replace(c.at, c.inside.size(), c.edited);
        EXPECT_EQ(out, expected) << c.label;
    }
}

}  // namespace
}  // namespace velmora
