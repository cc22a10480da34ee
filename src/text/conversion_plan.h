// Which table entries a folder applies, in which order, and how the search text is matched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tables/code_table.h"

namespace velmora {

struct ConversionPlan {
    std::int16_t FirstEntry = 0;
    std::int16_t LastEntry = 0;
    std::int16_t Step = 1;  // +1 ascending, -1 descending
    // Entry 0: 1 = without regard to letter case, 0 = exact; the inverse of the window's
    // case_sensitive box. Read by AppliedEntries alone, which hands the passes case_sensitive.
    std::int16_t CaseMode = 1;

    bool operator==(const ConversionPlan&) const = default;
};

struct PlanInputs {
    std::string old_table_name;   // as cmbOldCP shows it (8-bit)
    bool convert_letters = true;  // chkCPhide
    bool search_replace = true;   // chkSRhide
    bool case_sensitive = false;  // chkCase
    std::string custom_name1;
    std::string custom_name2;
    std::int16_t custom_count = 0;
    bool custom_loaded = false;  // custom names count only once a table file has been read
};

ConversionPlan ComputeConversionPlan(const PlanInputs& inputs);

// Refuses a pair of working tables that the plan would read past the end of: the Croatian
// message to show, or nothing when every index the plan visits exists in both tables.
std::optional<std::string> CheckConversionPlan(const ConversionPlan& plan, const CodeTable& from,
                                               const CodeTable& to);

}  // namespace velmora
