// The replacement pass prepared once for a plan and a pair of tables, then applied to pieces.
//
// The entries the plan applies are grouped into passes that each give exactly what the same
// entries give one after another:
// - a run of entries whose search text is one byte composes into one map from each byte to the
//   text it finally becomes (a 256-byte map when every result is one byte), applied in one scan;
// - entries of longer texts share one scan when no entry can see what another wrote and no two
//   of their texts can overlap; otherwise each entry has its own scan, as in the plain form.
// A program holds no reference to the tables it was prepared from and keeps no state between
// calls, so one program serves any number of pieces, on any number of threads at once.
// ConvertText prepares one for each call; a caller with many pieces for the same tables and
// plan prepares it once and applies it to each.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"
#include "text/conversion_plan.h"

namespace velmora {

class ConversionProgram {
  public:
    // Throws what ConvertTextPlain throws for this plan and these tables, whatever the piece.
    static ConversionProgram Prepare(const CodeTable& from, const CodeTable& to,
                                     const ConversionPlan& plan);

    std::string Apply(std::string piece) const;
    // Converts the bytes where they stand when the result has as many bytes as they do, and
    // answers true. Otherwise answers false with the converted piece in out; the bytes are then
    // left as some of the passes made them.
    bool ApplyInPlace(char* data, std::size_t size, std::string& out) const;

    // The length of the longest start of text that ends with a byte no entry's search text can
    // match (with the letter case the entry ignores): that byte is never replaced and no match
    // reaches across it, in any pass, so the start and the rest converted apart give what the
    // whole text gives. 0 when no byte of text is such a byte.
    std::size_t UntouchedStart(std::string_view text) const;

    // For tests and benchmarks: how the entries were grouped ("map", "expand", "fused",
    // "search", "search+map"), in order.
    std::vector<std::string> PassKinds() const;

    class Pass;

  private:
    std::vector<std::shared_ptr<const Pass>> passes_;
    std::array<bool, 256> matched_{};  // bytes some entry's search text can match
};

}  // namespace velmora
