#include "run/piece_conversion.h"

#include "text/convert_text.h"
#include "text/strip_tags.h"

namespace velmora {

std::string_view ConvertPieceAt(std::string& text, const PieceSpan& span, const PieceRecipe& recipe,
                                const LevelTables& tables, std::deque<std::string>& own_bytes) {
    std::string_view piece(text.data() + span.offset, span.length);
    if (recipe.convert) {
        std::string converted;
        if (!ConvertTextInPlace(text.data() + span.offset, span.length, converted, *tables.from,
                                *tables.to, *tables.plan)) {
            piece = own_bytes.emplace_back(std::move(converted));
        }
    }
    if (recipe.strip_tags)
        piece = own_bytes.emplace_back(StripTags(piece));
    return piece;
}

}  // namespace velmora
