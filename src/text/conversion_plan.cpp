#include "text/conversion_plan.h"

#include <algorithm>

namespace velmora {

ConversionPlan ComputeConversionPlan(const PlanInputs& in) {
    ConversionPlan plan;
    plan.CaseMode = in.case_sensitive ? 0 : 1;
    const bool is_dos = in.old_table_name == table_names::kDos852;
    const bool is_custom =
        !is_dos && in.custom_loaded &&
        (in.old_table_name == in.custom_name1 || in.old_table_name == in.custom_name2);
    const std::int16_t last_letter = is_custom ? in.custom_count : 10;

    if (in.search_replace && !in.convert_letters) {
        plan.FirstEntry = 0;
        plan.LastEntry = 0;
        plan.Step = 1;
    } else if (in.search_replace) {
        if (is_dos) {
            plan.FirstEntry = 10;
            plan.LastEntry = 0;
            plan.Step = -1;
        } else {
            plan.FirstEntry = 0;
            plan.LastEntry = last_letter;
            plan.Step = 1;
        }
    } else if (is_dos) {
        plan.FirstEntry = 10;
        plan.LastEntry = 1;
        plan.Step = -1;
    } else {
        plan.FirstEntry = 1;
        plan.LastEntry = last_letter;
        plan.Step = 1;
    }
    return plan;
}

std::optional<std::string> CheckConversionPlan(const ConversionPlan& plan, const CodeTable& from,
                                               const CodeTable& to) {
    // The highest index the plan visits, or nothing when it visits none.
    int first = plan.FirstEntry;
    int last = plan.LastEntry;
    bool empty = plan.Step > 0 ? first > last : first < last;
    if (empty)
        return std::nullopt;
    int highest = plan.Step > 0 ? last : first;
    int lowest = plan.Step > 0 ? first : last;
    if (lowest < 0) {
        return std::string("Odabrane kodne tablice nije moguće primijeniti.");
    }
    const long needed = static_cast<long>(highest) + 1;
    if (static_cast<long>(from.size()) >= needed && static_cast<long>(to.size()) >= needed) {
        return std::nullopt;
    }
    const bool old_short = static_cast<long>(from.size()) < needed;
    const long have = static_cast<long>(old_short ? from.size() : to.size());
    return "Stara i nova kodna tablica ne odgovaraju jedna drugoj: zamjena treba " +
           std::to_string(highest) + " znakova, a " + (old_short ? "stara" : "nova") +
           " tablica ima samo " + std::to_string(have > 0 ? have - 1 : 0) +
           ". Odaberite drugi par tablica. Datoteke u ovom direktoriju nisu promijenjene.";
}

}  // namespace velmora
