// What a run does to one piece of a file's text, the same wherever the file is converted.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/pieces.h"

namespace velmora {

// The work on a piece, from the options in force when it is converted.
struct PieceRecipe {
    bool convert = false;     // letters and/or the search text, by the level's plan
    bool strip_tags = false;  // chkTag checked
    bool operator==(const PieceRecipe&) const = default;
};

// The level's copy of the working tables and its plan.
struct LevelTables {
    const CodeTable* from = nullptr;
    const CodeTable* to = nullptr;
    const ConversionPlan* plan = nullptr;
};

// The new bytes of the piece at span in text. They stay in the text where the conversion keeps
// their length; otherwise they get bytes of their own, kept in own_bytes. Throws what
// ConvertText throws.
std::string_view ConvertPieceAt(std::string& text, const PieceSpan& span, const PieceRecipe& recipe,
                                const LevelTables& tables, std::deque<std::string>& own_bytes);

}  // namespace velmora
