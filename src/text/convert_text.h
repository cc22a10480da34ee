// The replacement pass: entry i of FromTable becomes entry i of ToTable, in plan order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

// Converts one piece. Throws PlatformError (overflow, 6) when an applied entry is longer than
// kMaxEntryLength, and (5) when the plan visits an index one of the tables does not hold;
// nothing is read past the end of a table.
std::string ConvertText(std::string piece, const CodeTable& from, const CodeTable& to,
                        const ConversionPlan& plan);

// ConvertText for a piece that stands in a larger buffer: true when the converted piece has as
// many bytes as the piece and has taken its place; otherwise false with the converted piece in
// out, and the piece's bytes left in no particular state. Throws what ConvertText throws.
bool ConvertTextInPlace(char* data, std::size_t size, std::string& out, const CodeTable& from,
                        const CodeTable& to, const ConversionPlan& plan);

// The straightforward form, entry after entry; the reference that faster forms must equal.
std::string ConvertTextPlain(std::string piece, const CodeTable& from, const CodeTable& to,
                             const ConversionPlan& plan);

// What a piece's conversion replaces: the letters (every entry but 0) and the search texts
// (entry 0), each replacement once, in the order the pass makes them.
struct ChangeCounts {
    long long letters = 0;
    long long texts = 0;
    ChangeCounts& operator+=(const ChangeCounts& other) {
        letters += other.letters;
        texts += other.texts;
        return *this;
    }
    bool operator==(const ChangeCounts&) const = default;
};

// The replacements ConvertText would make in the piece, counted by the plain form (a check run
// counts with it; a real run never does). Throws what ConvertText throws.
ChangeCounts CountChanges(std::string_view piece, const CodeTable& from, const CodeTable& to,
                          const ConversionPlan& plan);

}  // namespace velmora
