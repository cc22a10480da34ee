/*
 * Maps bytes, finds the next byte of a set and searches for one text, each with an AVX2 loop
 * backed by a byte-at-a-time loop. The constructors turn their input into small tables: changed
 * high nibbles, member lists or nibble flags, and two rare needle positions. A call then runs the
 * vector loop over whole blocks if the processor and the shared switch vector_allowed permit it,
 * and the plain loop finishes from the index where the vector loop stopped. The vector loops load
 * no byte beyond the given size, which is why a tail is left over.
 */
#include "text/scan_fast.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tables/codepage.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The AVX2 functions below carry their own target attribute, so the rest of the file needs no AVX2
// flag. In return they may run only after CpuHasAvx2 has said yes, since another processor would
// fault on their instructions.
#define VELMORA_X86_VECTOR 1
#else
#define VELMORA_X86_VECTOR 0
#endif

namespace velmora::fast {
namespace {

constexpr std::size_t kMaxClass = 3;   // members of a byte set found by comparing each
constexpr std::size_t kCaseClass = 2;  // bytes of a case class, the vector search compares

// Shared by all threads. Relaxed order is enough because no other data is published through it:
// both forms read the same tables.
std::atomic<bool> vector_allowed{true};

#if VELMORA_X86_VECTOR
// The processor is asked once, but the switch is read at every call, so UseVectorPath also affects
// scanners that already exist, from their next call on.
bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && vector_allowed.load(std::memory_order_relaxed);
}

// The map for the bytes of N high nibbles, 32 bytes at a time: each byte takes the new byte of
// its nibble's table where its high nibble is one of the N. Reads each block before writing
// it, so dst may equal src or lie before it.
template <int N>
__attribute__((target("avx2"))) std::size_t ApplyGroupsAvx2(
    char* dst, const char* src, std::size_t size, const unsigned char* groups,
    const std::array<unsigned char, 16>* group_bytes) {
    __m256i keys[N];
    __m256i tables[N];
    for (int g = 0; g < N; ++g) {
        // Each key is a nibble value from 0 to 15 repeated 32 times, and its table is copied into
        // both 128-bit halves because the byte shuffle below looks up within each half separately.
        keys[g] = _mm256_set1_epi8(static_cast<char>(groups[g]));
        __m128i t;
        std::memcpy(&t, group_bytes[g].data(), 16);
        tables[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // There is no shift for single bytes, so 16-bit lanes are shifted and the mask drops the
        // bits that came in from the neighbouring byte. Byte 0x41 gives hi 4 and lo 1, and so
        // takes entry 1 of the table for nibble 4.
        __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
        __m256i lo = _mm256_and_si256(v, low_nibble);
        // Starting from the input keeps the bytes whose nibble is in no group. A byte has one high
        // nibble, so at most one group replaces it and the order of the groups does not matter.
        __m256i out = v;
        for (int g = 0; g < N; ++g) {
            __m256i in_group = _mm256_cmpeq_epi8(hi, keys[g]);
            __m256i mapped = _mm256_shuffle_epi8(tables[g], lo);
            out = _mm256_blendv_epi8(out, mapped, in_group);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // The count of bytes done, a multiple of 32; the caller maps the rest. For a size of 100 it is
    // 96.
    return i;
}

using ApplyGroupsFn = std::size_t (*)(char*, const char*, std::size_t, const unsigned char*,
                                      const std::array<unsigned char, 16>*);

// Expands 0 to 15 into the instances for 1 to 16 groups, so that the group count is a compile-time
// constant in each loop and the choice between them is one table lookup.
template <int... N>
constexpr std::array<ApplyGroupsFn, sizeof...(N)> MakeApplyGroups(
    std::integer_sequence<int, N...>) {
    return {&ApplyGroupsAvx2<N + 1>...};
}

// ApplyGroupsAvx2<n> at index n - 1, for 1 to 16 groups.
constexpr auto kApplyGroups = MakeApplyGroups(std::make_integer_sequence<int, 16>{});

// Looks for set members 32 bytes at a time, by direct comparison when list has entries and by
// nibble flags otherwise. On a hit it returns the position and leaves *resume alone; on npos it
// stores the first position not yet examined there.
__attribute__((target("avx2"))) std::size_t FindInSetAvx2(
    const char* data, std::size_t size, std::size_t start, const std::vector<unsigned char>& list,
    const std::vector<unsigned char>& groups,
    const std::vector<std::array<unsigned char, 16>>& group_flags, std::size_t* resume) {
    // Enough for both ways: the constructor keeps a list of at most kMaxClass bytes, and there are
    // 16 high nibbles.
    constexpr std::size_t kMaxGroups = 16;
    const std::size_t count = list.empty() ? groups.size() : list.size();
    __m256i keys[kMaxGroups];
    __m256i flags[kMaxGroups];
    for (std::size_t g = 0; g < count; ++g) {
        if (!list.empty()) {
            keys[g] = _mm256_set1_epi8(static_cast<char>(list[g]));
            continue;
        }
        keys[g] = _mm256_set1_epi8(static_cast<char>(groups[g]));
        __m128i t;
        std::memcpy(&t, group_flags[g].data(), 16);
        flags[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t p = start;
    for (; p + 32 <= size; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
        __m256i hit = _mm256_setzero_si256();
        if (!list.empty()) {
            for (std::size_t g = 0; g < count; ++g)
                hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, keys[g]));
        } else {
            __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
            __m256i lo = _mm256_and_si256(v, low_nibble);
            for (std::size_t g = 0; g < count; ++g) {
                // A byte hits when its high nibble is this group's and the flag at its low nibble
                // is 0xFF. The nibble test is needed because the shuffle alone would accept the
                // same low nibble under any high one.
                hit = _mm256_or_si256(hit, _mm256_and_si256(_mm256_cmpeq_epi8(hi, keys[g]),
                                                            _mm256_shuffle_epi8(flags[g], lo)));
            }
        }
        const auto bits = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        // Bit k stands for the byte at p + k, so the lowest set bit is the leftmost hit. The test
        // for zero must come first, as __builtin_ctz is undefined for 0.
        if (bits != 0)
            return p + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    *resume = p;
    return std::string_view::npos;
}

// One bit for each of the 32 positions q from at where the byte at q + offset_a is in class a
// and the byte at q + offset_b in class b (a class of one byte compares once).
template <bool kTwoA, bool kTwoB>
__attribute__((target("avx2"), always_inline)) inline __m256i Candidates(const char* at,
                                                                         std::size_t offset_a,
                                                                         std::size_t offset_b,
                                                                         __m256i a0, __m256i a1,
                                                                         __m256i b0, __m256i b1) {
    // The loads start at the offsets, so the result is indexed by where the needle would begin,
    // not by where the rare byte stands. The caller must leave room for offset + 32 bytes from at;
    // an offset is at most the needle's length less 1.
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset_a));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset_b));
    __m256i ma = _mm256_cmpeq_epi8(a, a0);
    if (kTwoA)
        ma = _mm256_or_si256(ma, _mm256_cmpeq_epi8(a, a1));
    __m256i mb = _mm256_cmpeq_epi8(b, b0);
    if (kTwoB)
        mb = _mm256_or_si256(mb, _mm256_cmpeq_epi8(b, b1));
    return _mm256_and_si256(ma, mb);
}

// The first block of 128 positions from p on (each with room for the whole needle) that holds
// a candidate, or the first position from which no whole block is left. Kept apart from the
// checking of candidates so that the filter's registers stay put in this loop.
template <bool kTwoA, bool kTwoB>
__attribute__((target("avx2"), noinline)) std::size_t SkipQuietBlocks(
    const char* base, std::size_t p, std::size_t last_block, std::size_t offset_a,
    std::size_t offset_b, __m256i a0, __m256i a1, __m256i b0, __m256i b1) {
    // The returned p is still the start of the block, not the candidate's position; FindAvx2 goes
    // over the block again to find that.
    for (; p <= last_block; p += 128) {
        const __m256i m0 = Candidates<kTwoA, kTwoB>(base + p, offset_a, offset_b, a0, a1, b0, b1);
        const __m256i m1 =
            Candidates<kTwoA, kTwoB>(base + p + 32, offset_a, offset_b, a0, a1, b0, b1);
        const __m256i m2 =
            Candidates<kTwoA, kTwoB>(base + p + 64, offset_a, offset_b, a0, a1, b0, b1);
        const __m256i m3 =
            Candidates<kTwoA, kTwoB>(base + p + 96, offset_a, offset_b, a0, a1, b0, b1);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
        if (!_mm256_testz_si256(any, any))
            return p;
    }
    return p;
}

// The same for the rarest position of the needle alone: one load and one or two compares for
// each 32 positions, as a search for one byte takes.
template <bool kTwo>
__attribute__((target("avx2"), always_inline)) inline __m256i RareHits(const char* at, __m256i r0,
                                                                       __m256i r1) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i m = _mm256_cmpeq_epi8(v, r0);
    if (kTwo)
        m = _mm256_or_si256(m, _mm256_cmpeq_epi8(v, r1));
    return m;
}

template <bool kTwo>
__attribute__((target("avx2"), noinline)) std::size_t SkipRareBlocks(const char* base,
                                                                     std::size_t p,
                                                                     std::size_t last_block,
                                                                     std::size_t offset, __m256i r0,
                                                                     __m256i r1) {
    for (; p <= last_block; p += 128) {
        // The offset is added for the load only, so p goes on counting needle starts and can be
        // handed to SkipQuietBlocks or the candidate check unchanged.
        const char* at = base + p + offset;
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(RareHits<kTwo>(at, r0, r1), RareHits<kTwo>(at + 32, r0, r1)),
            _mm256_or_si256(RareHits<kTwo>(at + 64, r0, r1), RareHits<kTwo>(at + 96, r0, r1)));
        if (!_mm256_testz_si256(any, any))
            return p;
    }
    return p;
}

// The candidates of the filter are checked whole, leftmost first. Returns the match, or npos
// with *resume where the scalar tail goes on.
template <bool kTwoA, bool kTwoB, typename Matches>
__attribute__((target("avx2"))) std::size_t FindAvx2(std::string_view hay, std::size_t start,
                                                     std::size_t needle_size, std::size_t offset_a,
                                                     std::size_t offset_b,
                                                     const unsigned char* class_a,
                                                     const unsigned char* class_b, bool rare_is_a,
                                                     const Matches& matches, std::size_t* resume) {
    const __m256i a0 = _mm256_set1_epi8(static_cast<char>(class_a[0]));
    const __m256i a1 = _mm256_set1_epi8(static_cast<char>(class_a[1]));
    const __m256i b0 = _mm256_set1_epi8(static_cast<char>(class_b[0]));
    const __m256i b1 = _mm256_set1_epi8(static_cast<char>(class_b[1]));
    const char* base = hay.data();
    const std::size_t size = hay.size();
    // A block of n positions from p has room when p + needle_size - 1 + n <= size.
    std::size_t p = start;
    // Tries the candidates of one 32-position mask from the lowest bit up, which makes the first
    // match the leftmost. Clearing the lowest set bit moves on to the next: 1100 in binary becomes
    // 1000. A mask of 0 gives npos at once.
    auto check = [&](std::size_t at, std::uint32_t bits) {
        while (bits != 0) {
            const std::size_t q = at + static_cast<std::size_t>(__builtin_ctz(bits));
            if (matches(base + q))
                return q;
            bits &= bits - 1;
        }
        return std::string_view::npos;
    };
    // Tested before the subtraction, which would wrap around in unsigned arithmetic for a short
    // text. With 1000 bytes and a needle of 5, last_block is 868: the last start in that block is
    // 995 and its needle ends on byte 999.
    if (size >= needle_size - 1 + 128) {
        const std::size_t last_block = size - (needle_size - 1 + 128);
        // Quiet blocks are skipped by the rarest byte alone while it stays rare in this text;
        // once it holds up more blocks than it lets pass, by both bytes.
        bool rare_alone = true;
        std::size_t skipped = 0;
        std::size_t held = 0;
        const std::size_t rare_offset = rare_is_a ? offset_a : offset_b;
        const __m256i r0 = rare_is_a ? a0 : b0;
        const __m256i r1 = rare_is_a ? a1 : b1;
        const bool rare_two = rare_is_a ? kTwoA : kTwoB;
        while (p <= last_block) {
            if (rare_alone) {
                const std::size_t from = p;
                p = rare_two ? SkipRareBlocks<true>(base, p, last_block, rare_offset, r0, r1)
                             : SkipRareBlocks<false>(base, p, last_block, rare_offset, r0, r1);
                skipped += (p - from) / 128;
                // The first eight stops are free, so a few early hits do not decide. From the
                // ninth on, fewer than four skipped blocks per stop ends this mode for the rest of
                // the call: at nine stops, 35 skipped blocks or fewer.
                if (++held > 8 && held * 4 > skipped)
                    rare_alone = false;
            } else {
                p = SkipQuietBlocks<kTwoA, kTwoB>(base, p, last_block, offset_a, offset_b, a0, a1,
                                                  b0, b1);
            }
            // The skip ran out of whole blocks without a stop; the loop of 32 below takes over
            // from p.
            if (p > last_block)
                break;
            // The block that stopped the skip is tested by both positions. If no candidate
            // matches, p has still moved on by 128, so the same block cannot stop the search
            // again.
            for (int k = 0; k < 4; ++k, p += 32) {
                const __m256i m =
                    Candidates<kTwoA, kTwoB>(base + p, offset_a, offset_b, a0, a1, b0, b1);
                const std::size_t q = check(p, static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
                if (q != std::string_view::npos)
                    return q;
            }
        }
    }
    // Covers texts too short for a block of 128 as well as what the blocks left. It ends with
    // fewer than 32 possible starts untested, and those go to the scalar search.
    for (; p + needle_size - 1 + 32 <= size; p += 32) {
        const __m256i m = Candidates<kTwoA, kTwoB>(base + p, offset_a, offset_b, a0, a1, b0, b1);
        const std::size_t q = check(p, static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
        if (q != std::string_view::npos)
            return q;
    }
    *resume = p;
    return std::string_view::npos;
}
#endif

// The bytes that match `byte`: itself, or with ignore_case all that share its lower-case form.
// They come in ascending order and include `byte`, so front and back are the whole class when it
// has one or two members.
std::vector<unsigned char> CaseClass(unsigned char byte, bool ignore_case) {
    if (!ignore_case)
        return {byte};
    const auto& lower = Cp1250LowerTable();
    std::vector<unsigned char> members;
    for (int c = 0; c < 256; ++c) {
        if (lower[static_cast<unsigned char>(c)] == lower[byte])
            members.push_back(static_cast<unsigned char>(c));
    }
    return members;
}

}  // namespace

// Where the vector code is not compiled in, the answer is false whatever UseVectorPath has stored.
bool HasVectorPath() {
#if VELMORA_X86_VECTOR
    return CpuHasAvx2();
#else
    return false;
#endif
}

void UseVectorPath(bool on) {
    vector_allowed.store(on, std::memory_order_relaxed);
}

ByteMap IdentityByteMap() {
    ByteMap map{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c)
        map[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    return map;
}

// Records the high nibbles in which some byte changes, with all 16 new bytes of each, since the
// vector loop replaces every byte of a listed nibble. A map that changes just 0x41 to 0x61 yields
// one group, 4, with 0x61 at index 1 and the other 15 bytes as they were.
BytePass::BytePass(const ByteMap& map) : map_(map) {
    for (int hi = 0; hi < 16; ++hi) {
        std::array<unsigned char, 16> bytes{};
        bool changes = false;
        for (int lo = 0; lo < 16; ++lo) {
            const int c = hi * 16 + lo;
            bytes[static_cast<std::size_t>(lo)] = map[static_cast<std::size_t>(c)];
            changes = changes || map[static_cast<std::size_t>(c)] != c;
        }
        if (changes) {
            groups_.push_back(static_cast<unsigned char>(hi));
            group_bytes_.push_back(bytes);
        }
    }
}

void BytePass::Apply(char* data, std::size_t size) const {
    ApplyCopy(data, data, size);
}

void BytePass::ApplyCopy(char* dst, const char* src, std::size_t size) const {
    // No group means that the map changes nothing. This return also protects the table lookup
    // below, where a size of 0 less 1 would index far outside kApplyGroups. The copy is a memmove
    // because the ranges may overlap.
    if (groups_.empty()) {
        if (dst != src)
            std::memmove(dst, src, size);
        return;
    }
    // Where the plain loop starts: 0 without the vector form, otherwise the end of its last whole
    // block.
    std::size_t i = 0;
#if VELMORA_X86_VECTOR
    if (CpuHasAvx2())
        i = kApplyGroups[groups_.size() - 1](dst, src, size, groups_.data(), group_bytes_.data());
#endif
    for (; i < size; ++i)
        dst[i] = static_cast<char>(map_[static_cast<unsigned char>(src[i])]);
}

// Leaves at most one of list_ and groups_ filled: up to three members stay listed, more are kept
// as nibble flags. Both are empty for an empty set, which Find relies on.
ByteSetFinder::ByteSetFinder(const std::array<bool, 256>& members) : members_(members) {
    for (int c = 0; c < 256; ++c) {
        if (members_[static_cast<std::size_t>(c)])
            list_.push_back(static_cast<unsigned char>(c));
    }
    if (list_.size() > kMaxClass) {
        // Must be emptied, because FindInSetAvx2 takes a list with entries as the sign to compare
        // bytes directly and would overrun its arrays with a long one.
        list_.clear();
        for (int hi = 0; hi < 16; ++hi) {
            std::array<unsigned char, 16> flags{};
            bool any = false;
            for (int lo = 0; lo < 16; ++lo) {
                const bool member = members_[static_cast<std::size_t>(hi * 16 + lo)];
                // All bits set rather than 1: the flag is ANDed with a compare mask, and the
                // movemask afterwards reads just the top bit of each byte.
                flags[static_cast<std::size_t>(lo)] = member ? 0xFF : 0;
                any = any || member;
            }
            if (any) {
                groups_.push_back(static_cast<unsigned char>(hi));
                group_flags_.push_back(flags);
            }
        }
    }
}

std::size_t ByteSetFinder::Find(const char* data, std::size_t size, std::size_t start) const {
    // Also keeps size - start below from wrapping around when start lies past the end.
    if (start >= size || (list_.empty() && groups_.empty()))
        return std::string_view::npos;
    if (list_.size() == 1) {
        const void* at = std::memchr(data + start, list_[0], size - start);
        return at == nullptr ? std::string_view::npos
                             : static_cast<std::size_t>(static_cast<const char*>(at) - data);
    }
    // Stays at start unless the vector loop runs and finds nothing; then it is moved to the first
    // unexamined byte, with fewer than 32 left.
    std::size_t p = start;
#if VELMORA_X86_VECTOR
    if (CpuHasAvx2()) {
        const std::size_t found =
            FindInSetAvx2(data, size, start, list_, groups_, group_flags_, &p);
        if (found != std::string_view::npos)
            return found;
    }
#endif
    for (; p < size; ++p) {
        if (members_[static_cast<unsigned char>(data[p])])
            return p;
    }
    return std::string_view::npos;
}

namespace {

// How rare a byte is in running text and its markup, lower is rarer: digits and signs,
// capitals, the less common small letters and the signs of tags, the common letters, and last
// blanks and line ends.
int Commonness(unsigned char c) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
        return 5;
    // Must come before the last return, which would rank these signs with the rarest bytes.
    if (std::string_view("<>=\"/").find(static_cast<char>(c)) != std::string_view::npos)
        return 3;
    if (c >= 'a' && c <= 'z')
        return std::string_view("etaoinsrhldcum").find(static_cast<char>(c)) ==
                       std::string_view::npos
                   ? 3
                   : 4;
    if ((c >= 'A' && c <= 'Z') || c >= 0x80)
        return 2;
    return 1;
}

}  // namespace

// Prepares the lower-case form and the vector filter. In "the 7x" with case counting, '7' costs 5
// and 'x' 13, against 17 for the common letters and 21 for the blank, so the filter looks at
// offsets 4 and 5, and the first is the rarest.
Searcher::Searcher(std::string needle, bool ignore_case)
    : needle_(std::move(needle)), ignore_case_(ignore_case) {
    if (ignore_case_) {
        const auto& lower = Cp1250LowerTable();
        lowered_ = needle_;
        for (char& c : lowered_)
            c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    }
    // An empty needle has no position to choose; Find turns it away before it looks at the filter.
    if (needle_.empty())
        return;
    // The two rarest positions, a class of one byte counting as rarer than one of two.
    std::vector<std::vector<unsigned char>> classes;
    std::vector<int> cost;
    for (const char c : needle_) {
        classes.push_back(CaseClass(static_cast<unsigned char>(c), ignore_case_));
        // Commonness weighs four times a class member, so between classes of fewer than four bytes
        // the size decides only where commonness is equal.
        cost.push_back(Commonness(static_cast<unsigned char>(c)) * 4 +
                       static_cast<int>(classes.back().size()));
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        if (cost[i] < cost[best])
            best = i;
    }
    // The next rarest, a byte other than the rarest one where costs tie.
    auto key = [&](std::size_t i) { return std::pair(cost[i], needle_[i] == needle_[best]); };
    // Equal to best means none chosen yet. A needle of one byte keeps it so, and both offsets
    // become 0. In "112" all costs are 5 and best is 0; the second '1' loses to the '2', whose key
    // has false in the second place.
    std::size_t second = best;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (i != best && (second == best || key(i) < key(second)))
            second = i;
    }
    offset_a_ = std::min(best, second);
    offset_b_ = std::max(best, second);
    rare_is_a_ = offset_a_ == best;
    const auto& a = classes[offset_a_];
    const auto& b = classes[offset_b_];
    // The vector loop compares at most two bytes per position, so a larger class would miss
    // matches there. Without the filter, Find uses the scalar search.
    if (a.size() > kCaseClass || b.size() > kCaseClass)
        return;
    filter_ = true;
    // A class of one byte is stored twice, and Find recognises it by the two being equal.
    class_a_ = {a.front(), a.back()};
    class_b_ = {b.front(), b.back()};
}

// The caller must make sure that needle_.size() bytes can be read from at. Without regard to case,
// the text is lowered byte by byte as it is compared with the form lowered beforehand.
bool Searcher::MatchesAt(const char* at) const {
    const std::size_t f = needle_.size();
    if (!ignore_case_)
        return std::memcmp(at, needle_.data(), f) == 0;
    const auto& lower = Cp1250LowerTable();
    for (std::size_t i = 0; i < f; ++i) {
        if (lower[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(lowered_[i]))
            return false;
    }
    return true;
}

std::size_t Searcher::FindScalar(std::string_view hay, std::size_t start) const {
    const std::size_t f = needle_.size();
    if (f > hay.size())
        return std::string_view::npos;
    if (!ignore_case_)
        return hay.find(needle_, start);
    // A start with no room left for the needle falls straight through to npos, so the resume
    // position of the vector search needs no check of its own.
    for (std::size_t p = start; p + f <= hay.size(); ++p) {
        if (MatchesAt(hay.data() + p))
            return p;
    }
    return std::string_view::npos;
}

std::size_t Searcher::Find(std::string_view hay, std::size_t start) const {
    const std::size_t f = needle_.size();
    // The order matters: hay.size() - f is reached only once f is known to fit. With 10 bytes of
    // hay and a needle of 3, a start of 8 is past the last possible start, 7.
    if (f == 0 || f > hay.size() || start > hay.size() - f)
        return std::string_view::npos;
#if VELMORA_X86_VECTOR
    if (filter_ && CpuHasAvx2()) {
        std::size_t resume = start;
        auto matches = [this](const char* at) { return MatchesAt(at); };
        const bool two_a = class_a_[0] != class_a_[1];
        const bool two_b = class_b_[0] != class_b_[1];
        // Gathers the arguments that the four instances share; they differ just in how many bytes
        // they compare at each position, fixed at compile time to keep that choice out of the
        // loops.
        auto run = [&](auto find) {
            return find(hay, start, f, offset_a_, offset_b_, class_a_.data(), class_b_.data(),
                        rare_is_a_, matches, &resume);
        };
        std::size_t found;
        if (two_a && two_b)
            found = run(FindAvx2<true, true, decltype(matches)>);
        else if (two_a)
            found = run(FindAvx2<true, false, decltype(matches)>);
        else if (two_b)
            found = run(FindAvx2<false, true, decltype(matches)>);
        else
            found = run(FindAvx2<false, false, decltype(matches)>);
        if (found != std::string_view::npos)
            return found;
        // The starts before resume are ruled out already: either the filter rejected them or the
        // full comparison failed. So the scalar search still returns the leftmost match.
        return FindScalar(hay, resume);
    }
#endif
    return FindScalar(hay, start);
}

}  // namespace velmora::fast
