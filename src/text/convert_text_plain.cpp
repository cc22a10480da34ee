// The replacement pass in its straightforward form: entry after entry, each over the whole
// piece, exactly as the plan orders them.
#include <string_view>

#include "tables/codepage.h"
#include "tables/platform_error.h"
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

}  // namespace

std::string ConvertTextPlain(std::string piece, const CodeTable& from, const CodeTable& to,
                             const ConversionPlan& plan) {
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
        const bool ignore_case = e == 0 && plan.CaseMode != 0;
        auto find_at = [&](std::size_t start) {
            return ignore_case ? FindIgnoringCase(piece, find, start)
                               : FindExact(piece, find, start);
        };
        const std::size_t f = find.size();
        const std::size_t g = repl.size();
        if (f == g) {
            for (std::size_t p = find_at(0); p != std::string::npos; p = find_at(p + g)) {
                piece.replace(p, f, repl);
            }
        } else {
            std::string result;
            std::size_t start = 0;
            for (std::size_t p = find_at(0); p != std::string::npos; p = find_at(start)) {
                result.append(piece, start, p - start);
                result += repl;
                start = p + f;
            }
            result.append(piece, start, std::string::npos);
            piece = std::move(result);
        }
    }
    return piece;
}

}  // namespace velmora
