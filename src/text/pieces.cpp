#include "text/pieces.h"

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

std::optional<std::vector<std::string>> SplitPieces(std::string_view text,
                                                    const PauseCheck& pause_check) {
    const std::size_t length = text.size();
    std::vector<std::string> pieces;
    if (length < kPieceLength) {
        std::string_view whole = EndsWithCrLf(text) ? text.substr(0, length - 2) : text;
        pieces.emplace_back(whole);
        return pieces;
    }
    pieces.reserve(length / kPieceLength + 1);
    if (pause_check && pause_check())
        return std::nullopt;
    // Positions here are 0-based: position 16000 of the text is index 15999.
    std::size_t cut = FindCut(text, kPieceLength - 1);
    if (cut == std::string_view::npos) {
        pieces.emplace_back(text);
        return pieces;
    }
    pieces.emplace_back(text.substr(0, cut));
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
        pieces.emplace_back(text.substr(start, cut - start));
        start = cut + 2;
    }
    // The rest after the last cut is the last piece, without its final line end. Nothing after
    // the cut gives no piece; a lone CR LF after it is an empty last line, which stays.
    if (start < length) {
        std::string_view last = text.substr(start);
        if (EndsWithCrLf(last))
            last.remove_suffix(2);
        pieces.emplace_back(last);
    }
    return pieces;
}

std::string JoinPieces(const std::vector<std::string>& pieces) {
    std::size_t total = 0;
    for (const std::string& piece : pieces)
        total += piece.size() + 2;
    std::string out;
    out.reserve(total);
    for (const std::string& piece : pieces) {
        out += piece;
        out += "\r\n";
    }
    return out;
}

}  // namespace velmora
