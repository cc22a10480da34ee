// Building blocks of the fast text passes: a 256-byte map applied in place, and a searcher for
// one text, exact or without regard to letter case. Both use AVX2 where the processor has it
// and a plain loop elsewhere; the results are the same either way.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fast {

using ByteMap = std::array<unsigned char, 256>;

ByteMap IdentityByteMap();

// Replaces every byte b of a text by map[b], in one pass.
class BytePass {
  public:
    explicit BytePass(const ByteMap& map);
    bool IsIdentity() const { return groups_.empty(); }
    void Apply(char* data, std::size_t size) const;
    // Writes the mapped bytes of src to dst; dst may equal src or lie before it.
    void ApplyCopy(char* dst, const char* src, std::size_t size) const;
    unsigned char operator[](unsigned char byte) const { return map_[byte]; }

  private:
    ByteMap map_;
    // The high nibbles whose 16 bytes the map changes, each with its 16 new bytes.
    std::vector<unsigned char> groups_;
    std::vector<std::array<unsigned char, 16>> group_bytes_;
};

// Finds the next byte that belongs to a set.
class ByteSetFinder {
  public:
    explicit ByteSetFinder(const std::array<bool, 256>& members);
    // The first position at or after start whose byte is in the set, or npos.
    std::size_t Find(const char* data, std::size_t size, std::size_t start) const;
    bool Contains(unsigned char byte) const { return members_[byte]; }

  private:
    std::array<bool, 256> members_;
    std::vector<unsigned char> list_;  // the members, when there are at most three
    std::vector<unsigned char> groups_;
    std::vector<std::array<unsigned char, 16>> group_flags_;  // 0xFF for a member
};

// Finds the leftmost occurrence of a text at or after a start position. Without regard to case,
// a byte matches every byte that has the same lower-case form (Windows-1250 case pairs); a match
// always covers exactly the needle's length.
class Searcher {
  public:
    Searcher(std::string needle, bool ignore_case);
    std::size_t Find(std::string_view hay, std::size_t start) const;
    const std::string& needle() const { return needle_; }

  private:
    bool MatchesAt(const char* at) const;
    std::size_t FindScalar(std::string_view hay, std::size_t start) const;

    std::string needle_;
    bool ignore_case_;
    std::string lowered_;  // the needle's lower-case form, when ignoring case
    // The vector filter: two positions of the needle whose bytes are rare in text, and the
    // bytes that match each (two, a lone byte twice). No filter when a class is larger.
    bool filter_ = false;
    std::size_t offset_a_ = 0;
    std::size_t offset_b_ = 0;
    std::array<unsigned char, 2> class_a_{};
    std::array<unsigned char, 2> class_b_{};
    bool rare_is_a_ = true;  // which of the two is the rarest, to skip quiet text by it alone
};

// True when this build and processor run the vector forms, and they are not turned off.
bool HasVectorPath();

// Turns the vector forms off or back on, so that tests can check the plain loops on a processor
// that has them.
void UseVectorPath(bool on);

}  // namespace velmora::fast
