// The replacement pass in its straightforward form: entry after entry, each over the whole
// piece, exactly as the plan orders them.
#include <string_view>
#include <utility>

#include "tables/codepage.h"
#include "text/applied_entries.h"
#include "text/convert_text.h"

namespace velmora {
namespace {

// The smallest position at or after start where needle matches, or npos.
std::size_t FindExact(std::string_view hay, std::string_view needle, std::size_t start) {
    return hay.find(needle, start);
}

std::size_t FindIgnoringCase(std::string_view hay, std::string_view needle, std::size_t start) {
    const auto& lower = Cp1250LowerTable();
    const std::size_t f = needle.size();
    if (f > hay.size())
        return std::string_view::npos;
    for (std::size_t p = start; p + f <= hay.size(); ++p) {
        std::size_t i = 0;
        while (i < f && lower[static_cast<unsigned char>(hay[p + i])] ==
                            lower[static_cast<unsigned char>(needle[i])]) {
            ++i;
        }
        if (i == f)
            return p;
    }
    return std::string_view::npos;
}

// The pass itself; counts, when given, receives what each kind of entry replaced.
std::string ApplyPlain(std::string piece, const CodeTable& from, const CodeTable& to,
                       const ConversionPlan& plan, ChangeCounts* counts) {
    for (const AppliedEntry& entry : AppliedEntries(from, to, plan)) {
        // Entry 0 is the search text, every other entry a letter.
        long long* const tally =
            counts == nullptr ? nullptr : (entry.from == &from[0] ? &counts->texts : &counts->letters);
        const std::string& find = *entry.from;
        const std::string& repl = *entry.to;
        const bool case_sensitive = entry.case_sensitive;
        auto find_at = [&](std::size_t start) {
            return case_sensitive ? FindExact(piece, find, start)
                                  : FindIgnoringCase(piece, find, start);
        };
        const std::size_t f = find.size();
        const std::size_t g = repl.size();
        if (f == g) {
            for (std::size_t p = find_at(0); p != std::string::npos; p = find_at(p + g)) {
                piece.replace(p, f, repl);
                if (tally != nullptr)
                    ++*tally;
            }
        } else {
            std::string result;
            std::size_t start = 0;
            for (std::size_t p = find_at(0); p != std::string::npos; p = find_at(start)) {
                result.append(piece, start, p - start);
                result += repl;
                start = p + f;
                if (tally != nullptr)
                    ++*tally;
            }
            result.append(piece, start, std::string::npos);
            piece = std::move(result);
        }
    }
    return piece;
}

}  // namespace

std::string ConvertTextPlain(std::string piece, const CodeTable& from, const CodeTable& to,
                             const ConversionPlan& plan) {
    return ApplyPlain(std::move(piece), from, to, plan, nullptr);
}

ChangeCounts CountChanges(std::string_view piece, const CodeTable& from, const CodeTable& to,
                          const ConversionPlan& plan) {
    ChangeCounts counts;
    ApplyPlain(std::string(piece), from, to, plan, &counts);
    return counts;
}

}  // namespace velmora
