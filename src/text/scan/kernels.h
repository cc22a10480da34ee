// The loops of the scans, in each of their forms: the plain one (plain.cpp), which every
// processor runs, and the AVX2 one (avx2.cpp). The scanners of scan.h prepare their tables once
// and take one form when they are made; every form gives the same result on the same tables and
// text, which tests/text/differential/scan_forms_differential_test.cpp holds them to.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tables/codepage.h"

namespace velmora::fast {

using ByteMap = std::array<unsigned char, 256>;

// A map from each byte to its new byte, with the high nibbles whose 16 bytes it changes and
// their 16 new bytes each (the vector form looks them up 16 at a time).
struct MapTables {
    ByteMap map{};
    std::vector<unsigned char> groups;
    std::vector<std::array<unsigned char, 16>> group_bytes;
};

// A set of bytes: each byte's membership, the members themselves when there are few, otherwise
// the high nibbles that hold members with a flag (0xFF) for each member of their 16 bytes.
struct ByteSetTables {
    std::array<bool, 256> members{};
    std::vector<unsigned char> list;
    std::vector<unsigned char> groups;
    std::vector<std::array<unsigned char, 16>> group_flags;
};

// A text to find, exact or without regard to letter case, with the filter the vector form
// runs: two positions of the text whose bytes are rare in running text and the bytes that match
// each (two, or a lone byte twice). No filter where either position matches more than two.
struct NeedleTables {
    std::string needle;
    bool case_sensitive = true;
    std::string lowered;  // the needle's lower-case form, where case does not count
    bool filter = false;
    std::size_t offset_a = 0;
    std::size_t offset_b = 0;
    std::array<unsigned char, 2> class_a{};
    std::array<unsigned char, 2> class_b{};
    bool rare_is_a = true;  // which of the two is the rarest, to skip quiet text by it alone
};

// One form of the loops. The scanners check what every form needs before they call one: a map
// that changes some byte, a set that has members and a start before the end, a needle that is
// not empty and has room at start.
struct ScanKernels {
    const char* name;
    // dst[i] = map[src[i]] for every i below size; dst may equal src or lie before it.
    void (*apply_map)(const MapTables& tables, char* dst, const char* src, std::size_t size);
    // The first position at or after start whose byte is in the set, or npos.
    std::size_t (*find_in_set)(const ByteSetTables& set, const char* data, std::size_t size,
                               std::size_t start);
    // Every position at or after start whose byte is in the set, appended to out in order.
    void (*find_all_in_set)(const ByteSetTables& set, const char* data, std::size_t size,
                            std::size_t start, std::vector<std::size_t>& out);
    // The leftmost match of the needle at or after start, or npos.
    std::size_t (*find_needle)(const NeedleTables& needle, std::string_view hay, std::size_t start);
};

// The plain form.
const ScanKernels& PlainKernels();

// The AVX2 form, or nullptr where this build has none or the processor cannot run it.
const ScanKernels* Avx2Kernels();

// The form scanners take when they are made: the fastest form the processor runs, chosen once,
// at the first call; the plain form while tests have turned the vector form off.
const ScanKernels& ActiveKernels();

namespace plain {

// The plain loops by name, for the other forms to finish the last bytes with.
void ApplyMap(const MapTables& tables, char* dst, const char* src, std::size_t size);
std::size_t FindInSet(const ByteSetTables& set, const char* data, std::size_t size,
                      std::size_t start);
void FindAllInSet(const ByteSetTables& set, const char* data, std::size_t size, std::size_t start,
                  std::vector<std::size_t>& out);
std::size_t FindNeedle(const NeedleTables& needle, std::string_view hay, std::size_t start);

}  // namespace plain

// True when the needle stands at `at` (which has room for all of it). Inline, so that the
// vector form checks its candidates without a call.
inline bool NeedleMatchesAt(const NeedleTables& n, const char* at) {
    const std::size_t f = n.needle.size();
    if (n.case_sensitive)
        return std::memcmp(at, n.needle.data(), f) == 0;
    const auto& lower = Cp1250LowerTable();
    for (std::size_t i = 0; i < f; ++i) {
        if (lower[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(n.lowered[i]))
            return false;
    }
    return true;
}

}  // namespace velmora::fast
