// The tag stripper in its fast form: the same single scan, with memchr for both markers and
// the result written into one buffer of the piece's size (the result is never longer).
#include <cstring>

#include "text/strip_tags.h"

namespace velmora {
namespace {

const char* Find(const char* from, const char* end, char marker) {
    return static_cast<const char*>(
        std::memchr(from, marker, static_cast<std::size_t>(end - from)));
}

}  // namespace

std::string StripTags(std::string_view piece) {
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const char* open = piece.empty() ? nullptr : Find(begin, end, '<');
    if (open == nullptr)
        return std::string(piece);
    std::string result(piece.size(), '\0');
    char* out = result.data();
    auto keep = [&out](const char* from, const char* to) {
        const auto n = static_cast<std::size_t>(to - from);
        std::memcpy(out, from, n);
        out += n;
    };
    keep(begin, open);
    for (;;) {
        const char* close = Find(open, end, '>');
        if (close == nullptr) {
            // An unclosed tag stays, with all the text after it.
            keep(open, end);
            break;
        }
        const char* kept = close + 1;
        open = kept == end ? nullptr : Find(kept, end, '<');
        if (open == nullptr) {
            keep(kept, end);
            break;
        }
        keep(kept, open);
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

}  // namespace velmora
