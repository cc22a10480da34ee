// The cut of a text that arrives a stretch at a time against SplitPieceSpans over the whole
// text: the same pieces, and the same pause checks in the same order, whatever the stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/piece_cutter.h"
#include "text/pieces.h"

namespace velmora {
namespace {

struct Cut {
    std::vector<PieceSpan> spans;
    int pauses = 0;
    bool stopped = false;
};

bool operator==(const PieceSpan& a, const PieceSpan& b) {
    return a.offset == b.offset && a.length == b.length;
}

// The whole-text cut, stopping at pause number stop_at (from 1; 0 never).
Cut WholeCut(const std::string& text, int stop_at) {
    Cut cut;
    const std::optional<std::vector<PieceSpan>> spans =
        SplitPieceSpans(text, [&] { return ++cut.pauses == stop_at; });
    cut.stopped = !spans;
    if (spans)
        cut.spans = *spans;
    return cut;
}

// Where a long piece may be given in parts: parts of at least min_length bytes are offered,
// and take() says how many bytes of each offer are given (0: none, and more is read first).
struct Parts {
    std::size_t min_length = 0;
    std::function<std::size_t(std::size_t offered)> take;
    std::size_t given = 0;        // parts given, over the text
    std::size_t most_window = 0;  // the most bytes the window held
};

// The text given to a PieceCutter in stretches of the lengths that next_length gives, the
// window keeping only what the cutter still needs, as a stream over a file does. With parts, a
// piece given in parts counts as one piece, from its first part to the end of its rest.
template <typename NextLength>
Cut StreamedCut(const std::string& text, NextLength next_length, int stop_at,
                Parts* parts = nullptr) {
    Cut cut;
    PieceCutter cutter([&] { return ++cut.pauses == stop_at; });
    std::string window;
    std::size_t base = 0;
    std::size_t read = 0;
    bool in_parts = false;       // the piece being cut has parts given
    std::size_t first_part = 0;  // where its first part began
    std::size_t part_end = 0;
    bool refused = false;
    for (;;) {
        PieceSpan piece;
        const PieceCutter::Step step = cutter.Next(window, base, read == text.size(), piece);
        if (step == PieceCutter::Step::kPiece) {
            EXPECT_EQ(cutter.continues(), in_parts);
            if (in_parts) {
                EXPECT_EQ(piece.offset, part_end) << "the rest follows the parts";
                const std::size_t end = piece.offset + piece.length;
                cut.spans.push_back({first_part, end - first_part});
                in_parts = false;
            } else {
                cut.spans.push_back(piece);
            }
            // The piece stands in the window, as the bytes of the text.
            EXPECT_GE(piece.offset, base);
            EXPECT_LE(piece.offset + piece.length, base + window.size());
            EXPECT_EQ(window.substr(piece.offset - base, piece.length),
                      text.substr(piece.offset, piece.length));
            continue;
        }
        if (step == PieceCutter::Step::kStopped) {
            cut.stopped = true;
            cut.spans.clear();
            return cut;
        }
        if (step == PieceCutter::Step::kDone)
            return cut;
        EXPECT_LT(read, text.size()) << "more asked for at the end";
        if (read == text.size())
            return cut;
        PieceSpan part;
        if (parts != nullptr && !refused &&
            cutter.PartOffered(base + window.size(), parts->min_length, part)) {
            EXPECT_EQ(part.offset, cutter.keep_from());
            EXPECT_GE(part.length, parts->min_length);
            EXPECT_LE(part.offset + part.length + 2, base + window.size());
            const std::size_t n = parts->take(part.length);
            cutter.TakePart(n);
            refused = n == 0;
            if (n > 0) {
                if (!in_parts)
                    first_part = part.offset;
                in_parts = true;
                part_end = part.offset + n;
                ++parts->given;
            }
            continue;
        }
        refused = false;
        const std::size_t keep = cutter.keep_from();
        EXPECT_GE(keep, base);
        window.erase(0, keep - base);
        base = keep;
        const std::size_t n = std::min(next_length(), text.size() - read);
        window.append(text, read, n);
        read += n;
        if (parts != nullptr)
            parts->most_window = std::max(parts->most_window, window.size());
    }
}

void ExpectSameCut(const std::string& text, std::size_t chunk, const std::string& label) {
    const Cut whole = WholeCut(text, 0);
    const Cut streamed = StreamedCut(
        text, [chunk] { return chunk; }, 0);
    ASSERT_EQ(streamed.spans.size(), whole.spans.size()) << label << ", stretches of " << chunk;
    for (std::size_t i = 0; i < whole.spans.size(); ++i) {
        EXPECT_TRUE(streamed.spans[i] == whole.spans[i])
            << label << ", stretches of " << chunk << ", piece " << i << ": "
            << streamed.spans[i].offset << "+" << streamed.spans[i].length << " instead of "
            << whole.spans[i].offset << "+" << whole.spans[i].length;
    }
    EXPECT_EQ(streamed.pauses, whole.pauses) << label << ", stretches of " << chunk;
}

std::string Filler(std::size_t n, char c = 'a') {
    return std::string(n, c);
}

// Texts whose cuts fall at the edges of the rules: the first searched position (index 15999),
// a further cut only while start + 16001 < L, a CR without LF, a CR LF at the very end, a CR
// as the last byte, and no cut at all.
std::vector<std::pair<std::string, std::string>> EdgeTexts() {
    std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"short with CR LF", "ab\r\ncd\r\n"},
        {"short, CR last", "ab\r"},
        {"16000 without CR", Filler(16000)},
        {"CR LF at 15998", Filler(15998) + "\r\n"},
        {"lone CRs then a cut", Filler(15999) + "\r\r\rx\r\n" + Filler(30)},
        {"CR as the last byte", Filler(15999) + "\r"},
        {"no CR LF in a long text", Filler(70000) + "\r" + Filler(5) + "\n"},
        {"CR LF at the end after a cut", Filler(15999) + "\r\n" + Filler(16000) + "\r\n"},
    };
    // A second piece whose length brings start + 16002 to L - 1, L and L + 1, with and without
    // a CR LF in the last bytes, and the cut searched from exactly start + 16000.
    for (int tail = -3; tail <= 3; ++tail) {
        for (const char* end : {"", "\r\n", "\r", "x\r\n"}) {
            std::string text = Filler(16000) + "\r\n";
            text += Filler(static_cast<std::size_t>(16000 + tail), 'b');
            text += end;
            texts.push_back({"second piece " + std::to_string(tail) + " + '" +
                                 std::string(std::string_view(end).size(), '.') + "'",
                             text});
        }
    }
    for (std::size_t at = 15996; at <= 16003; ++at) {
        std::string text = Filler(40000, 'c');
        text[at] = '\r';
        text[at + 1] = '\n';
        text[at + 16002] = '\r';
        text[at + 16003] = '\n';
        texts.push_back({"CR LF at " + std::to_string(at), text});
    }
    return texts;
}

// Texts of CR, LF and letters in a mix of their own, from none to a few cuts.
std::string MixedText(std::mt19937& rng) {
    const char letters[] = {'a', 'b', '\r', '\n'};
    std::string text(rng() % 70000, 'a');
    const unsigned odds = 2 + rng() % 3000;
    for (char& c : text) {
        const unsigned r = rng() % odds;
        c = r < 2 ? letters[2 + rng() % 2] : letters[rng() % 2];
    }
    if (rng() % 3 == 0)
        text += "\r\n";
    return text;
}

const std::size_t kChunks[] = {1, 2, 3, 7, 1000, 15999, 16000, 16001, 16002, 32003, 1 << 20};

TEST(PieceCutter, CutsEdgeTextsWhereTheWholeTextIsCut) {
    for (const auto& [label, text] : EdgeTexts()) {
        for (const std::size_t chunk : kChunks)
            ExpectSameCut(text, chunk, label);
    }
}

TEST(PieceCutter, CutsMixedTextsWhereTheWholeTextIsCutInStretchesOfAnyLength) {
    std::mt19937 rng(20251225);
    for (int round = 0; round < 150; ++round) {
        const std::string text = MixedText(rng);
        const std::string label = "round " + std::to_string(round);
        for (const std::size_t chunk :
             {std::size_t{1}, std::size_t{5}, std::size_t{16001}, std::size_t{65536}})
            ExpectSameCut(text, chunk, label);
        // Stretches of changing lengths, as reads that end early give them.
        std::mt19937 lengths(static_cast<unsigned>(round));
        const Cut whole = WholeCut(text, 0);
        const Cut streamed = StreamedCut(
            text, [&lengths] { return std::size_t{1} + lengths() % 40000; }, 0);
        EXPECT_EQ(streamed.pauses, whole.pauses) << label;
        ASSERT_EQ(streamed.spans.size(), whole.spans.size()) << label;
        for (std::size_t i = 0; i < whole.spans.size(); ++i)
            EXPECT_TRUE(streamed.spans[i] == whole.spans[i]) << label << " piece " << i;
    }
}

TEST(PieceCutter, GivesLongPiecesInPartsThatMakeTheWholeTextsPieces) {
    std::mt19937 rng(852);
    std::vector<std::pair<std::string, std::string>> texts = EdgeTexts();
    for (int round = 0; round < 60; ++round)
        texts.push_back({"mixed " + std::to_string(round), MixedText(rng)});
    for (const auto& [label, text] : texts) {
        const Cut whole = WholeCut(text, 0);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{700}, std::size_t{16001}}) {
            // Parts of every length an offer allows, none now and then.
            std::mt19937 takes(static_cast<unsigned>(text.size() + chunk));
            Parts parts;
            parts.min_length = chunk;
            parts.take = [&takes](std::size_t offered) {
                return takes() % 4 == 0 ? 0 : 1 + takes() % offered;
            };
            const Cut streamed = StreamedCut(
                text, [chunk] { return chunk; }, 0, &parts);
            EXPECT_EQ(streamed.pauses, whole.pauses) << label << ", stretches of " << chunk;
            ASSERT_EQ(streamed.spans.size(), whole.spans.size())
                << label << ", stretches of " << chunk;
            for (std::size_t i = 0; i < whole.spans.size(); ++i)
                EXPECT_TRUE(streamed.spans[i] == whole.spans[i])
                    << label << ", stretches of " << chunk << ", piece " << i;
        }
    }
}

TEST(PieceCutter, APieceWithoutCutsHoldsOnlyAFewStretchesWhenItGoesInParts) {
    // 3 MB without CR LF (Unix line ends): one piece.
    std::string text;
    while (text.size() < (3u << 20))
        text += Filler(70) + "\n";
    const std::size_t chunk = 4096;
    Parts parts;
    parts.min_length = chunk;
    parts.take = [](std::size_t offered) { return offered; };
    const Cut streamed = StreamedCut(
        text, [chunk] { return chunk; }, 0, &parts);
    ASSERT_EQ(streamed.spans.size(), 1u);
    EXPECT_TRUE(streamed.spans[0] == WholeCut(text, 0).spans[0]);
    EXPECT_GT(parts.given, 700u);
    EXPECT_LE(parts.most_window, kPieceLength + 2 * chunk + 2)
        << "the window holds the piece's first bytes, until its cut is searched, and a stretch";
    // Without parts, the window holds the whole text.
    Parts none;
    none.min_length = chunk;
    none.take = [](std::size_t) { return std::size_t{0}; };
    StreamedCut(
        text, [chunk] { return chunk; }, 0, &none);
    EXPECT_EQ(none.most_window, text.size());
}

TEST(PieceCutter, StopsAtTheSamePauseAsTheWholeText) {
    std::mt19937 rng(1250);
    std::string text;
    for (int line = 0; line < 4000; ++line)
        text += Filler(rng() % 200) + "\r\n";
    const int pauses = WholeCut(text, 0).pauses;
    ASSERT_GT(pauses, 5);
    for (int stop_at = 1; stop_at <= pauses; ++stop_at) {
        const Cut whole = WholeCut(text, stop_at);
        const Cut streamed = StreamedCut(
            text, [] { return std::size_t{3000}; }, stop_at);
        EXPECT_TRUE(whole.stopped);
        EXPECT_TRUE(streamed.stopped) << "stop at pause " << stop_at;
        EXPECT_EQ(streamed.pauses, stop_at);
    }
}

}  // namespace
}  // namespace velmora
