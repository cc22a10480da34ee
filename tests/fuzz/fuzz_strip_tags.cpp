// StripTags and StripTagsPlain against a character-by-character form: outside a tag every
// character is kept; a "<" opens a tag; inside it everything up to and with the first ">" goes;
// a tag still open at the end of the piece is kept whole.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/strip_tags.h"

namespace {

std::string ReferenceStripTags(std::string_view piece) {
    std::string kept;
    bool in_tag = false;
    std::size_t tag_start = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (!in_tag) {
            if (c == '<') {
                in_tag = true;
                tag_start = i;
            } else {
                kept += c;
            }
        } else if (c == '>') {
            in_tag = false;
        }
    }
    if (in_tag)
        kept.append(piece.substr(tag_start));
    return kept;
}

// Every character of the result is taken, in order, from the piece.
bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view piece(reinterpret_cast<const char*>(data), size);
    const std::string expected = ReferenceStripTags(piece);
    const std::string plain = velmora::StripTagsPlain(piece);
    const std::string fast = velmora::StripTags(piece);
    if (plain != expected || fast != expected) {
        std::fprintf(stderr, "piece:    %s\nexpected: %s\nplain:    %s\nfast:     %s\n",
                     velmora::fuzz::Escaped(piece).c_str(),
                     velmora::fuzz::Escaped(expected).c_str(),
                     velmora::fuzz::Escaped(plain).c_str(), velmora::fuzz::Escaped(fast).c_str());
    }
    FUZZ_CHECK(plain == expected, "StripTagsPlain differs from the reference");
    FUZZ_CHECK(fast == expected, "StripTags differs from the reference");
    FUZZ_CHECK(expected.size() <= piece.size(), "stripping never adds characters");
    FUZZ_CHECK(IsSubsequence(expected, piece), "stripping only removes characters");
    if (piece.find('<') == std::string_view::npos) {
        FUZZ_CHECK(expected == piece, "a piece without '<' comes back unchanged");
    }
    return 0;
}
