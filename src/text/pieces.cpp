#include "text/pieces.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool EndsWithCrLf(std::string_view s) {
    return s.size() >= 2 && s[s.size() - 2] == kCr && s[s.size() - 1] == kLf;
}

// The first CR at or after index from that is followed by LF. A lone CR is no line end to
// cut at: cutting there would drop the character after it.
std::size_t FindCut(std::string_view text, std::size_t from) {
    std::size_t p = from;
    for (;;) {
        p = text.find(kCr, p);
        if (p == std::string_view::npos)
            return p;
        if (p + 1 < text.size() && text[p + 1] == kLf)
            return p;
        ++p;
    }
}

}  // namespace

std::optional<std::vector<PieceSpan>> SplitPieceSpans(std::string_view text,
                                                      const PauseCheck& pause_check) {
    const std::size_t length = text.size();
    std::vector<PieceSpan> pieces;
    if (length < kPieceLength) {
        pieces.push_back({0, EndsWithCrLf(text) ? length - 2 : length});
        return pieces;
    }
    pieces.reserve(length / kPieceLength + 1);
    if (pause_check && pause_check())
        return std::nullopt;
    // Positions here are 0-based: position 16000 of the text is index 15999.
    std::size_t cut = FindCut(text, kPieceLength - 1);
    if (cut == std::string_view::npos) {
        pieces.push_back({0, length});
        return pieces;
    }
    pieces.push_back({0, cut});
    std::size_t start = cut + 2;
    for (;;) {
        if (pause_check && pause_check())
            return std::nullopt;
        // A further cut only while start + 16001 < L (1-based start, so +1 here).
        if (!(start + 1 + kPieceLength + 1 < length))
            break;
        cut = FindCut(text, start + kPieceLength);
        if (cut == std::string_view::npos)
            break;
        pieces.push_back({start, cut - start});
        start = cut + 2;
    }
    // The rest after the last cut is the last piece, without its final line end. Nothing after
    // the cut gives no piece; a lone CR LF after it is an empty last line, which stays.
    if (start < length) {
        const std::string_view last = text.substr(start);
        pieces.push_back({start, EndsWithCrLf(last) ? last.size() - 2 : last.size()});
    }
    return pieces;
}

std::optional<std::vector<std::string>> SplitPieces(std::string_view text,
                                                    const PauseCheck& pause_check) {
    std::optional<std::vector<PieceSpan>> spans = SplitPieceSpans(text, pause_check);
    if (!spans)
        return std::nullopt;
    std::vector<std::string> pieces;
    pieces.reserve(spans->size());
    for (const PieceSpan& span : *spans)
        pieces.emplace_back(text.substr(span.offset, span.length));
    return pieces;
}

std::vector<std::string_view> PieceStretches(const std::vector<std::string_view>& pieces,
                                             std::string_view text) {
    static constexpr std::string_view kLineEnd = "\r\n";
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const auto end = begin + text.size();
    std::vector<std::string_view> stretches;
    const auto add = [&stretches](std::string_view bytes) {
        if (bytes.empty())
            return;
        if (!stretches.empty()) {
            std::string_view& last = stretches.back();
            if (last.data() + last.size() == bytes.data()) {
                last = std::string_view(last.data(), last.size() + bytes.size());
                return;
            }
        }
        stretches.push_back(bytes);
    };
    for (const std::string_view piece : pieces) {
        // The CR LF after a piece of the text is, where the text has one there, its own.
        const auto at = reinterpret_cast<std::uintptr_t>(piece.data()) + piece.size();
        if (at >= begin && at + 2 <= end && text.compare(at - begin, 2, kLineEnd) == 0) {
            add(std::string_view(piece.data(), piece.size() + 2));
        } else {
            add(piece);
            add(kLineEnd);
        }
    }
    return stretches;
}

}  // namespace velmora
