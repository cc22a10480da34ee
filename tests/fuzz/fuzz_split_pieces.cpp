// SplitPieces against the cutting rules written out step by step with 1-based positions, and
// the promise of the rewrite: the pieces joined with CR LF give the text back, or the text
// followed by one CR LF; no character is ever lost. (Where the rest after the last cut is a
// single CR LF, dropping the piece it leaves would lose that empty last line: it stays.) The pause
// check answers "stop" at a chosen call, and both forms must call it the same number of times.
//
// Input: byte 0 chooses the form of the text (even: the rest of the input as it stands; odd:
// runs of a count word and a short pattern, so that texts of 16000 characters and more come
// from small inputs); byte 1 is the pause call that asks to stop (0: none).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "support/join_pieces.h"
#include "text/pieces.h"

namespace {

constexpr std::size_t kMaxText = std::size_t{1} << 18;

struct Outcome {
    std::optional<std::vector<std::string>> pieces;
    int pause_calls = 0;
};

// 1-based view of the text: At(1) is its first character.
class Text {
  public:
    explicit Text(std::string_view t) : t_(t) {}
    long long Length() const { return static_cast<long long>(t_.size()); }
    char At(long long p) const { return t_[static_cast<std::size_t>(p - 1)]; }
    // Characters from..to, both included (empty when to < from).
    std::string Mid(long long from, long long to) const {
        if (to < from)
            return std::string();
        return std::string(
            t_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
    }
    // The first CR at or after p that a LF follows; 0 when there is none.
    long long FindLineEnd(long long p) const {
        for (; p + 1 <= Length(); ++p) {
            if (At(p) == '\r' && At(p + 1) == '\n')
                return p;
        }
        return 0;
    }

  private:
    std::string_view t_;
};

bool EndsWithCrLf(const std::string& s) {
    return s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n';
}

Outcome ReferenceSplit(std::string_view raw, int stop_at) {
    Outcome out;
    auto pause = [&] { return ++out.pause_calls == stop_at; };
    const Text t(raw);
    const long long length = t.Length();
    std::vector<std::string> pieces;
    if (length < 16000) {
        std::string whole(raw);
        if (EndsWithCrLf(whole))
            whole.resize(whole.size() - 2);
        pieces.push_back(whole);
        out.pieces = pieces;
        return out;
    }
    if (pause())
        return out;
    long long p = t.FindLineEnd(16000);
    if (p == 0) {
        pieces.emplace_back(raw);
        out.pieces = pieces;
        return out;
    }
    pieces.push_back(t.Mid(1, p - 1));
    long long s = p + 2;
    for (;;) {
        if (pause())
            return out;
        if (!(s + 16001 < length))
            break;
        p = t.FindLineEnd(s + 16000);
        if (p == 0)
            break;
        pieces.push_back(t.Mid(s, p - 1));
        s = p + 2;
    }
    // The rest after the last cut. Nothing at all is no piece; a rest that is just a line end
    // is an empty last line, kept as an empty piece so that its CR LF is written back.
    std::string last = t.Mid(s, length);
    const bool nothing_left = last.empty();
    if (EndsWithCrLf(last))
        last.resize(last.size() - 2);
    if (!nothing_left)
        pieces.push_back(last);
    out.pieces = pieces;
    return out;
}

std::string MakeText(velmora::fuzz::ByteReader& in, bool runs) {
    if (!runs)
        return in.Rest();
    std::string text;
    while (!in.empty() && text.size() < kMaxText) {
        const std::size_t count = in.Word();
        const std::string pattern = in.ShortText();
        for (std::size_t i = 0; i < count && text.size() < kMaxText; ++i)
            text += pattern;
    }
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::fuzz::ByteReader in(data, size);
    const bool runs = (in.Byte() & 1) != 0;
    const int stop_at = in.Byte();
    const std::string text = MakeText(in, runs);

    const Outcome expected = ReferenceSplit(text, stop_at);
    int calls = 0;
    const auto got = velmora::SplitPieces(text, [&] { return ++calls == stop_at; });

    FUZZ_CHECK(calls == expected.pause_calls,
               "the pause check is called as often as the rules say");
    FUZZ_CHECK(got.has_value() == expected.pieces.has_value(), "a stop is reported exactly then");
    if (!got)
        return 0;
    const std::vector<std::string>& pieces = *got;
    if (pieces != *expected.pieces) {
        std::fprintf(stderr, "length %zu: %zu pieces, expected %zu\n", text.size(), pieces.size(),
                     expected.pieces->size());
        for (std::size_t i = 0; i < pieces.size() && i < expected.pieces->size(); ++i) {
            std::fprintf(stderr, "piece %zu: %zu / %zu\n", i, pieces[i].size(),
                         (*expected.pieces)[i].size());
        }
    }
    FUZZ_CHECK(pieces == *expected.pieces, "SplitPieces differs from the reference");
    FUZZ_CHECK(!pieces.empty(), "there is always at least one piece");
    FUZZ_CHECK(pieces.size() <= text.size() / 16000 + 1, "k never exceeds L \\ 16000");
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        FUZZ_CHECK(pieces[i].size() >= (i == 0 ? 15999u : 16000u),
                   "pieces before the last are long");
    }
    const std::string joined = velmora::JoinPieces(pieces);
    FUZZ_CHECK(joined == text || joined == text + "\r\n",
               "the rewrite gives the text back, at most with one CR LF added");

    // The same pieces where they stand in the text, written as stretches, give the same bytes.
    const auto spans = velmora::SplitPieceSpans(text, nullptr);
    FUZZ_CHECK(spans.has_value() && spans->size() == pieces.size(), "the spans are the pieces");
    std::vector<std::string_view> views;
    for (const velmora::PieceSpan& span : *spans)
        views.push_back(std::string_view(text).substr(span.offset, span.length));
    std::string written;
    for (const std::string_view stretch : velmora::PieceStretches(views, text))
        written += stretch;
    FUZZ_CHECK(written == joined, "the stretches give the joined pieces");
    return 0;
}
