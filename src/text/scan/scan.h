// Building blocks of the fast text passes: a 256-byte map applied in place, a finder of the
// next byte of a set, and a searcher for one text, exact or without regard to letter case.
// Each prepares its tables once and runs the loops of one form, AVX2 where the processor has it
// and plain elsewhere (kernels.h); the results are the same either way.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/scan/kernels.h"

namespace velmora::fast {

ByteMap IdentityByteMap();

// Replaces every byte b of a text by map[b], in one pass.
class BytePass {
  public:
    explicit BytePass(const ByteMap& map, const ScanKernels& kernels = ActiveKernels());
    bool IsIdentity() const { return tables_.groups.empty(); }
    void Apply(char* data, std::size_t size) const;
    // Writes the mapped bytes of src to dst; dst may equal src or lie before it.
    void ApplyCopy(char* dst, const char* src, std::size_t size) const;
    unsigned char operator[](unsigned char byte) const { return tables_.map[byte]; }

  private:
    MapTables tables_;
    const ScanKernels* kernels_;
};

// Finds the next byte that belongs to a set.
class ByteSetFinder {
  public:
    explicit ByteSetFinder(const std::array<bool, 256>& members,
                           const ScanKernels& kernels = ActiveKernels());
    // The first position at or after start whose byte is in the set, or npos.
    std::size_t Find(const char* data, std::size_t size, std::size_t start) const;
    // Every position at or after start whose byte is in the set, appended to out in order.
    void FindAll(const char* data, std::size_t size, std::size_t start,
                 std::vector<std::size_t>& out) const;
    bool Contains(unsigned char byte) const { return tables_.members[byte]; }

  private:
    ByteSetTables tables_;
    const ScanKernels* kernels_;
};

// Finds the leftmost occurrence of a text at or after a start position. Where case does not
// count, a byte matches every byte that has the same lower-case form (Windows-1250 case pairs);
// a match always covers exactly the needle's length.
class Searcher {
  public:
    Searcher(std::string needle, bool case_sensitive, const ScanKernels& kernels = ActiveKernels());
    std::size_t Find(std::string_view hay, std::size_t start) const;
    const std::string& needle() const { return tables_.needle; }

  private:
    NeedleTables tables_;
    const ScanKernels* kernels_;
};

// True when this build and processor run the vector forms, and they are not turned off.
bool HasVectorPath();

// Turns the vector forms off or back on for the scanners made from then on, so that tests can
// check the plain loops on a processor that has them.
void UseVectorPath(bool on);

}  // namespace velmora::fast
