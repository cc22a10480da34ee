// ConvertText and ConvertTextPlain against the replacement pass written out as its rules say:
// entries in plan order, an entry skipped when its old text is empty or equals its new text,
// the overflow error for a longer entry, and for each entry a left-to-right scan that compares
// character by character (entry 0 without regard to letter case when the plan says so) and
// never searches a text that the same entry inserted.
//
// Input, byte 0 even: the built-in tables. Byte 1 and 2 pick the old and the new table, byte 3
// the options (letters, search and replace, case), then the search and the replacement text
// (length byte and bytes), then the piece; the plan is computed as a folder's plan is.
// Byte 0 odd: free tables. Bytes 1 and 2 give FirstEntry and LastEntry (-2 to 13), byte 3 the
// step and the case mode, byte 4 the sizes of the two tables (0 to 15 entries each), then every
// entry (length byte and bytes; length 255 makes an entry of 32767 or 32768 copies of the next
// byte), then the piece.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "base/platform_error.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"

namespace {

using velmora::CodeTable;
using velmora::ConversionPlan;

constexpr std::size_t kMaxResult = std::size_t{1} << 22;

struct Outcome {
    std::optional<std::string> text;
    int error = 0;
    bool operator==(const Outcome&) const = default;
};

// A character and its other-case form count as equal.
bool SameIgnoringCase(char a, char b) {
    const auto x = static_cast<unsigned char>(a);
    const auto y = static_cast<unsigned char>(b);
    return x == y || velmora::Cp1250ToUpper(x) == y || velmora::Cp1250ToLower(x) == y;
}

bool MatchesAt(const std::string& text, std::size_t p, const std::string& find,
               bool case_sensitive) {
    if (p + find.size() > text.size())
        return false;
    for (std::size_t i = 0; i < find.size(); ++i) {
        const char a = text[p + i];
        const char b = find[i];
        if (case_sensitive ? a != b : !SameIgnoringCase(a, b))
            return false;
    }
    return true;
}

// One entry: copy the text, and wherever the old text matches at the scan position emit the new
// text and jump past the match; otherwise copy one character and move on by one.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& repl,
                       bool case_sensitive) {
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        if (MatchesAt(text, p, find, case_sensitive)) {
            out += repl;
            p += find.size();
        } else {
            out += text[p];
            ++p;
        }
    }
    return out;
}

Outcome ReferenceConvert(std::string piece, const CodeTable& from, const CodeTable& to,
                         const ConversionPlan& plan) {
    std::vector<int> order;
    if (plan.Step >= 0) {
        for (int e = plan.FirstEntry; e <= plan.LastEntry; ++e)
            order.push_back(e);
    } else {
        for (int e = plan.FirstEntry; e >= plan.LastEntry; --e)
            order.push_back(e);
    }
    for (int e : order) {
        if (e < 0 || e >= static_cast<int>(from.size()) || e >= static_cast<int>(to.size()))
            return {std::nullopt, velmora::kErrInvalidArgument};
        const std::string& find = from[static_cast<std::size_t>(e)];
        const std::string& repl = to[static_cast<std::size_t>(e)];
        if (find.empty() || find == repl)
            continue;
        if (find.size() > 32767 || repl.size() > 32767)
            return {std::nullopt, velmora::kErrOverflow};
        // Exact, but for the search text where CaseMode is 1.
        piece = ReplaceAll(piece, find, repl, e != 0 || plan.CaseMode == 0);
    }
    return {piece, 0};
}

template <typename Convert>
Outcome Run(Convert convert, const std::string& piece, const CodeTable& from, const CodeTable& to,
            const ConversionPlan& plan) {
    try {
        return {convert(piece, from, to, plan), 0};
    } catch (const velmora::PlatformError& error) {
        return {std::nullopt, error.number()};
    }
}

std::string Entry(velmora::fuzz::ByteReader& in) {
    const std::uint8_t length = in.Byte();
    if (length != 255)
        return in.Take(length);
    const std::uint8_t fill = in.Byte();
    return std::string(32767 + (fill & 1), static_cast<char>(fill));
}

// An upper bound of the result's length, so that inputs which would grow beyond memory are left
// out (each entry may at most replace every f characters by g).
std::size_t GrowthBound(std::size_t length, const CodeTable& from, const CodeTable& to) {
    std::size_t bound = length;
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t e = 0; e < n; ++e) {
        const std::size_t f = from[e].size();
        const std::size_t g = to[e].size();
        if (f == 0 || g <= f)
            continue;
        bound += bound / f * (g - f);
        if (bound > kMaxResult)
            return bound;
    }
    return bound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::fuzz::ByteReader in(data, size);
    const bool free_tables = (in.Byte() & 1) != 0;
    CodeTable from;
    CodeTable to;
    ConversionPlan plan;
    if (!free_tables) {
        const auto& tables = velmora::BuiltinTables();
        const auto& old_table = tables[in.Byte() % tables.size()];
        const auto& new_table = tables[in.Byte() % tables.size()];
        const std::uint8_t options = in.Byte();
        velmora::PlanInputs inputs;
        inputs.old_table_name = old_table.name;
        inputs.convert_letters = (options & 1) != 0;
        inputs.search_replace = (options & 2) != 0;
        inputs.case_sensitive = (options & 4) != 0;
        if (!inputs.convert_letters && !inputs.search_replace)
            inputs.convert_letters = true;  // the walker runs the pass only with one of them
        plan = velmora::ComputeConversionPlan(inputs);
        from = old_table.table;
        to = new_table.table;
        from[0] = in.ShortText();
        to[0] = in.ShortText();
    } else {
        plan.FirstEntry = static_cast<std::int16_t>(in.Byte() % 16 - 2);
        plan.LastEntry = static_cast<std::int16_t>(in.Byte() % 16 - 2);
        const std::uint8_t mode = in.Byte();
        plan.Step = (mode & 1) ? -1 : 1;
        plan.CaseMode = (mode & 2) ? 1 : 0;
        const std::uint8_t sizes = in.Byte();
        from.resize(sizes & 15);
        to.resize(sizes >> 4);
        for (std::string& entry : from)
            entry = Entry(in);
        for (std::string& entry : to)
            entry = Entry(in);
    }
    const std::string piece = in.Rest();
    if (GrowthBound(piece.size(), from, to) > kMaxResult)
        return 0;

    const Outcome expected = ReferenceConvert(piece, from, to, plan);
    const Outcome plain = Run(velmora::ConvertTextPlain, piece, from, to, plan);
    const Outcome fast = Run(velmora::ConvertText, piece, from, to, plan);
    if (!(plain == expected) || !(fast == expected)) {
        std::fprintf(stderr, "plan %d..%d step %d case %d, piece %s\n", plan.FirstEntry,
                     plan.LastEntry, plan.Step, plan.CaseMode,
                     velmora::fuzz::Escaped(piece).c_str());
        std::fprintf(stderr, "expected error %d text %s\n", expected.error,
                     velmora::fuzz::Escaped(expected.text.value_or("")).c_str());
        std::fprintf(stderr, "plain    error %d text %s\n", plain.error,
                     velmora::fuzz::Escaped(plain.text.value_or("")).c_str());
        std::fprintf(stderr, "fast     error %d text %s\n", fast.error,
                     velmora::fuzz::Escaped(fast.text.value_or("")).c_str());
    }
    FUZZ_CHECK(plain == expected, "ConvertTextPlain differs from the reference");
    FUZZ_CHECK(fast == expected, "ConvertText differs from the reference");

    // In place, inside a larger buffer as a file's text holds the piece: the same bytes, and
    // nothing around the piece touched.
    {
        const std::string guard = "\xC8\xE8\r\n<";
        std::string buffer = guard + piece + guard;
        const Outcome in_place = Run(
            [&](const std::string&, const CodeTable& f, const CodeTable& t,
                const ConversionPlan& p) {
                std::string out;
                if (velmora::ConvertTextInPlace(buffer.data() + guard.size(), piece.size(), out, f,
                                                t, p)) {
                    return buffer.substr(guard.size(), piece.size());
                }
                return out;
            },
            piece, from, to, plan);
        FUZZ_CHECK(in_place == expected, "ConvertTextInPlace differs from the reference");
        FUZZ_CHECK(buffer.compare(0, guard.size(), guard) == 0 &&
                       buffer.compare(buffer.size() - guard.size(), guard.size(), guard) == 0,
                   "ConvertTextInPlace wrote outside the piece");
    }

    // With the same table on both sides, only entry 0 can change the text.
    if (expected.text && !from.empty() && from.size() == to.size()) {
        CodeTable same = from;
        same[0] = std::string();
        const Outcome unchanged = Run(velmora::ConvertText, piece, same, same, plan);
        FUZZ_CHECK(unchanged.error != 0 || unchanged.text == piece,
                   "the same table on both sides leaves the piece as it is");
    }
    return 0;
}
