/*
 * Keeps the text outside tags in one left-to-right scan, alternating between the next '<' and the
 * first '>' after it.
 */
#include "text/strip_tags.h"

namespace velmora {

std::string StripTagsPlain(std::string_view piece) {
    std::size_t open = piece.find('<');
    if (open == std::string_view::npos)
        return std::string(piece);
    std::string result(piece.substr(0, open));
    for (;;) {
        const std::size_t close = piece.find('>', open);
        if (close == std::string_view::npos) {
            // An unclosed tag stays, with all the text after it.
            result.append(piece.substr(open));
            return result;
        }
        const std::size_t kept = close + 1;
        open = piece.find('<', kept);
        if (open == std::string_view::npos) {
            // When the piece ends in '>', kept equals its size, which substr accepts as empty.
            result.append(piece.substr(kept));
            return result;
        }
        // Adjacent tags append nothing: in "<b><i>", kept and open are both 3.
        result.append(piece.substr(kept, open - kept));
    }
}

}  // namespace velmora
