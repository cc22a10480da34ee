// The plain form of the scan loops: a byte at a time, on every processor.
#include "text/scan/kernels.h"

namespace velmora::fast {
namespace plain {

// The bytes are taken in ascending order, so when dst lies before src a write lands on bytes
// already read. Going from the end would overwrite source bytes still to be mapped.
void ApplyMap(const MapTables& tables, char* dst, const char* src, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        dst[i] = static_cast<char>(tables.map[static_cast<unsigned char>(src[i])]);
}

std::size_t FindInSet(const ByteSetTables& set, const char* data, std::size_t size,
                      std::size_t start) {
    for (std::size_t p = start; p < size; ++p) {
        if (set.members[static_cast<unsigned char>(data[p])])
            return p;
    }
    return std::string_view::npos;
}

void FindAllInSet(const ByteSetTables& set, const char* data, std::size_t size, std::size_t start,
                  std::vector<std::size_t>& out) {
    for (std::size_t p = start; p < size; ++p) {
        if (set.members[static_cast<unsigned char>(data[p])])
            out.push_back(p);
    }
}

// NeedleMatchesAt reads f bytes with no bounds check, so the bound of the loop keeps it inside
// hay: with 10 bytes of hay and a needle of 3, the last position tried is 7.
std::size_t FindNeedle(const NeedleTables& needle, std::string_view hay, std::size_t start) {
    const std::size_t f = needle.needle.size();
    if (f > hay.size())
        return std::string_view::npos;
    if (needle.case_sensitive)
        return hay.find(needle.needle, start);
    for (std::size_t p = start; p + f <= hay.size(); ++p) {
        if (NeedleMatchesAt(needle, hay.data() + p))
            return p;
    }
    return std::string_view::npos;
}

}  // namespace plain

const ScanKernels& PlainKernels() {
    // A static object, so its address stays the same from call to call: HasVectorPath tells the
    // forms apart by comparing addresses.
    static constexpr ScanKernels kPlain{"plain", &plain::ApplyMap, &plain::FindInSet,
                                        &plain::FindAllInSet, &plain::FindNeedle};
    return kPlain;
}

}  // namespace velmora::fast
