#include "text/applied_entries.h"

#include "base/platform_error.h"

namespace velmora {

std::vector<AppliedEntry> AppliedEntries(const CodeTable& from, const CodeTable& to,
                                         const ConversionPlan& plan) {
    std::vector<AppliedEntry> applied;
    const int first = plan.FirstEntry;
    const int last = plan.LastEntry;
    const int step = plan.Step >= 0 ? 1 : -1;
    for (int e = first; step > 0 ? e <= last : e >= last; e += step) {
        if (e < 0 || static_cast<std::size_t>(e) >= from.size() ||
            static_cast<std::size_t>(e) >= to.size()) {
            throw PlatformError(kErrInvalidArgument,
                                "Kodna tablica nema znak broj " + std::to_string(e));
        }
        const std::string& find = from[e];
        const std::string& repl = to[e];
        if (find.empty() || find == repl)
            continue;
        if (find.size() > static_cast<std::size_t>(kMaxEntryLength) ||
            repl.size() > static_cast<std::size_t>(kMaxEntryLength)) {
            throw PlatformError(kErrOverflow, "Preljev: znak kodne tablice je dulji od " +
                                                  std::to_string(kMaxEntryLength) + " znakova");
        }
        // CaseMode 1 lets entry 0 (the search text) match without regard to case; the letters
        // are always matched exactly.
        const bool case_sensitive = e != 0 || plan.CaseMode == 0;
        applied.push_back({&find, &repl, case_sensitive});
    }
    return applied;
}

}  // namespace velmora
