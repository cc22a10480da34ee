/*
 * Turns the host's current options into a piece's recipe, with the plan check before it where
 * needed.
 */
#include "run/file/piece_options.h"

#include <string>

namespace velmora {

bool PieceOptions::Accept() {
    const std::optional<std::string> refusal = plan_.Check();
    if (!refusal)
        return true;
    report_.Refusal(*refusal);
    return false;
}

std::optional<PieceRecipe> PieceOptions::Read() {
    // Stored before the check, so last() gives these even after a refusal.
    last_ = host_.ReadRunOptions();
    if ((last_.convert_letters || last_.search_replace) && !plan_.checked() && !Accept())
        return std::nullopt;
    return plan_.RecipeOf(last_);
}

}  // namespace velmora
