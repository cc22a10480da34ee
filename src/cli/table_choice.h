// The table names that --from and --to take.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

// The short aliases of the built-in names, compared without regard to letter case.
const std::vector<std::pair<std::string_view, std::string_view>>& TableAliases();

// The selector item a typed name (8-bit) stands for on one side: an item exactly as the side
// lists it first, then an alias of a built-in name that the side lists. Nothing when neither.
std::optional<std::string> ResolveTableName(std::string_view typed,
                                            const std::vector<std::string>& side_names);

}  // namespace velmora::cli
