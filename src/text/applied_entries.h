// The entries a plan applies, in plan order, with the checks every form of the pass makes.
#pragma once

#include <string>
#include <vector>

#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

struct AppliedEntry {
    const std::string* from;  // into the FromTable passed in
    const std::string* to;    // into the ToTable passed in
    bool case_sensitive;      // exact; false only for entry 0 of a plan that ignores case
};

// Skips entries with an empty text or two equal texts. The one place after the plan that reads
// its CaseMode: every form of the pass and the searchers take case_sensitive from here. Throws
// PlatformError (5) when the plan visits an index one of the tables does not hold, and (overflow,
// 6) for a text longer than kMaxEntryLength; nothing is read past the end of a table.
std::vector<AppliedEntry> AppliedEntries(const CodeTable& from, const CodeTable& to,
                                         const ConversionPlan& plan);

}  // namespace velmora
