// The AVX2 form of the scan loops: 32 bytes at a time, the last bytes by the plain loops. Only
// the functions marked target("avx2") use the instructions, and they are reached only through
// Avx2Kernels(), which answers nullptr on a processor without them; the rest of the program is
// built for the plain x86-64 baseline.
#include "text/scan/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_X86_VECTOR 1
#else
#define VELMORA_X86_VECTOR 0
#endif

#if VELMORA_X86_VECTOR

#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace velmora::fast {
namespace {

// The map for the bytes of N high nibbles, 32 bytes at a time: each byte takes the new byte of
// its nibble's table where its high nibble is one of the N. Reads each block before writing
// it, so dst may equal src or lie before it. Answers how many bytes it mapped.
template <int N>
__attribute__((target("avx2"))) std::size_t ApplyGroups(
    char* dst, const char* src, std::size_t size, const unsigned char* groups,
    const std::array<unsigned char, 16>* bytes) {
    __m256i keys[N];
    __m256i tables[N];
    for (int g = 0; g < N; ++g) {
        keys[g] = _mm256_set1_epi8(static_cast<char>(groups[g]));
        __m128i t;
        std::memcpy(&t, bytes[g].data(), 16);
        tables[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
        __m256i lo = _mm256_and_si256(v, low_nibble);
        __m256i out = v;
        for (int g = 0; g < N; ++g) {
            __m256i in_group = _mm256_cmpeq_epi8(hi, keys[g]);
            __m256i mapped = _mm256_shuffle_epi8(tables[g], lo);
            out = _mm256_blendv_epi8(out, mapped, in_group);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

using ApplyGroupsFn = std::size_t (*)(char*, const char*, std::size_t, const unsigned char*,
                                      const std::array<unsigned char, 16>*);

template <int... N>
constexpr std::array<ApplyGroupsFn, sizeof...(N)> MakeApplyGroups(
    std::integer_sequence<int, N...>) {
    return {&ApplyGroups<N + 1>...};
}

// ApplyGroups<n> at index n - 1, for 1 to 16 groups: a map changes the bytes of at most all 16
// high nibbles, and each count gets its own loop so that the keys and tables stay in registers.
constexpr auto kApplyGroups = MakeApplyGroups(std::make_integer_sequence<int, 16>{});

void ApplyMap(const MapTables& tables, char* dst, const char* src, std::size_t size) {
    std::size_t i = 0;
    if (!tables.groups.empty()) {
        i = kApplyGroups[tables.groups.size() - 1](dst, src, size, tables.groups.data(),
                                                   tables.group_bytes.data());
    }
    plain::ApplyMap(tables, dst + i, src + i, size - i);
}

// The members of each whole block of 32 from start on, as a mask of 32 bits, handed to
// visit(block start, mask) for every block that holds one, until visit answers true. Answers
// where the blocks ended, for the plain loop to go on from, or npos where visit stopped.
template <typename Visit>
__attribute__((target("avx2"), always_inline)) inline std::size_t VisitSetBlocks(
    const ByteSetTables& set, const char* data, std::size_t size, std::size_t start,
    Visit&& visit) {
    constexpr std::size_t kMaxGroups = 16;  // high nibbles
    const bool listed = !set.list.empty();
    const std::size_t count = listed ? set.list.size() : set.groups.size();
    __m256i keys[kMaxGroups];
    __m256i flags[kMaxGroups];
    for (std::size_t g = 0; g < count; ++g) {
        if (listed) {
            keys[g] = _mm256_set1_epi8(static_cast<char>(set.list[g]));
            continue;
        }
        keys[g] = _mm256_set1_epi8(static_cast<char>(set.groups[g]));
        __m128i t;
        std::memcpy(&t, set.group_flags[g].data(), 16);
        flags[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t p = start;
    for (; p + 32 <= size; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
        __m256i hit = _mm256_setzero_si256();
        if (listed) {
            for (std::size_t g = 0; g < count; ++g)
                hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, keys[g]));
        } else {
            __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
            __m256i lo = _mm256_and_si256(v, low_nibble);
            for (std::size_t g = 0; g < count; ++g) {
                hit = _mm256_or_si256(hit, _mm256_and_si256(_mm256_cmpeq_epi8(hi, keys[g]),
                                                            _mm256_shuffle_epi8(flags[g], lo)));
            }
        }
        const auto bits = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        if (bits != 0 && visit(p, bits))
            return std::string_view::npos;
    }
    return p;
}

// The first member from start on within the whole blocks of 32, or npos with *resume where
// the plain loop goes on.
__attribute__((target("avx2"))) std::size_t FindInSetBlocks(const ByteSetTables& set,
                                                            const char* data, std::size_t size,
                                                            std::size_t start,
                                                            std::size_t* resume) {
    std::size_t found = std::string_view::npos;
    const std::size_t end =
        VisitSetBlocks(set, data, size, start, [&](std::size_t p, unsigned bits) {
            found = p + static_cast<std::size_t>(__builtin_ctz(bits));
            return true;
        });
    *resume = end;
    return found;
}

// Every member within the whole blocks of 32 from start on; answers where the plain loop goes
// on.
__attribute__((target("avx2"))) std::size_t FindAllInSetBlocks(const ByteSetTables& set,
                                                               const char* data, std::size_t size,
                                                               std::size_t start,
                                                               std::vector<std::size_t>& out) {
    return VisitSetBlocks(set, data, size, start, [&](std::size_t p, unsigned bits) {
        for (; bits != 0; bits &= bits - 1)
            out.push_back(p + static_cast<std::size_t>(__builtin_ctz(bits)));
        return false;
    });
}

void FindAllInSet(const ByteSetTables& set, const char* data, std::size_t size, std::size_t start,
                  std::vector<std::size_t>& out) {
    plain::FindAllInSet(set, data, size, FindAllInSetBlocks(set, data, size, start, out), out);
}

std::size_t FindInSet(const ByteSetTables& set, const char* data, std::size_t size,
                      std::size_t start) {
    std::size_t resume = start;
    const std::size_t found = FindInSetBlocks(set, data, size, start, &resume);
    if (found != std::string_view::npos)
        return found;
    return plain::FindInSet(set, data, size, resume);
}

// One bit for each of the 32 positions q from at where the byte at q + offset_a is in class a
// and the byte at q + offset_b in class b (a class of one byte compares once).
template <bool kTwoA, bool kTwoB>
__attribute__((target("avx2"), always_inline)) inline __m256i Candidates(const char* at,
                                                                         std::size_t offset_a,
                                                                         std::size_t offset_b,
                                                                         __m256i a0, __m256i a1,
                                                                         __m256i b0, __m256i b1) {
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

// The search goes through the text in blocks of 128 positions, four vectors: one test of the
// four together decides a quiet block, so the branch is taken once for 128 bytes and the four
// loads of a block can be in flight at once.
constexpr std::size_t kBlock = 128;

// The first block of 128 positions from p on (each with room for the whole needle) that holds
// a candidate, or the first position from which no whole block is left. Kept apart from the
// checking of candidates so that the filter's registers stay put in this loop.
template <bool kTwoA, bool kTwoB>
__attribute__((target("avx2"), noinline)) std::size_t SkipQuietBlocks(
    const char* base, std::size_t p, std::size_t last_block, std::size_t offset_a,
    std::size_t offset_b, __m256i a0, __m256i a1, __m256i b0, __m256i b1) {
    for (; p <= last_block; p += kBlock) {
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
    for (; p <= last_block; p += kBlock) {
        const char* at = base + p + offset;
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(RareHits<kTwo>(at, r0, r1), RareHits<kTwo>(at + 32, r0, r1)),
            _mm256_or_si256(RareHits<kTwo>(at + 64, r0, r1), RareHits<kTwo>(at + 96, r0, r1)));
        if (!_mm256_testz_si256(any, any))
            return p;
    }
    return p;
}

// Blocks the rarest byte stops at before the search may give it up for both bytes: a few stops
// near the start (the head of a page, where a search text usually stands) say little about
// the rest of the text.
constexpr std::size_t kRareWarmUp = 8;
// The search gives up the rarest byte alone once it stops at more than one block for every
// kRarePassed it lets pass. A stop costs the full check of a block (the filter of both bytes on
// its four vectors and the candidates' comparisons), several times what passing a block by one
// byte costs; stopping that often, the byte is not rare in this text, and the filter of both
// bytes, with twice the loads for each block but far fewer stops, is the cheaper way.
constexpr std::size_t kRarePassed = 4;

// The candidates of the filter are checked whole, leftmost first. Returns the match, or npos
// with *resume where the plain tail goes on.
template <bool kTwoA, bool kTwoB>
__attribute__((target("avx2"))) std::size_t FindFiltered(const NeedleTables& n,
                                                         std::string_view hay, std::size_t start,
                                                         std::size_t* resume) {
    const std::size_t needle_size = n.needle.size();
    const std::size_t offset_a = n.offset_a;
    const std::size_t offset_b = n.offset_b;
    const __m256i a0 = _mm256_set1_epi8(static_cast<char>(n.class_a[0]));
    const __m256i a1 = _mm256_set1_epi8(static_cast<char>(n.class_a[1]));
    const __m256i b0 = _mm256_set1_epi8(static_cast<char>(n.class_b[0]));
    const __m256i b1 = _mm256_set1_epi8(static_cast<char>(n.class_b[1]));
    const char* base = hay.data();
    const std::size_t size = hay.size();
    // A block of k positions from p has room when p + needle_size - 1 + k <= size.
    std::size_t p = start;
    auto check = [&](std::size_t at, std::uint32_t bits) {
        while (bits != 0) {
            const std::size_t q = at + static_cast<std::size_t>(__builtin_ctz(bits));
            if (NeedleMatchesAt(n, base + q))
                return q;
            bits &= bits - 1;
        }
        return std::string_view::npos;
    };
    if (size >= needle_size - 1 + kBlock) {
        const std::size_t last_block = size - (needle_size - 1 + kBlock);
        // Quiet blocks are skipped by the rarest byte alone while it stays rare in this text;
        // once it stops too often, by both bytes (see kRarePassed).
        bool rare_alone = true;
        std::size_t skipped = 0;
        std::size_t held = 0;
        const std::size_t rare_offset = n.rare_is_a ? offset_a : offset_b;
        const __m256i r0 = n.rare_is_a ? a0 : b0;
        const __m256i r1 = n.rare_is_a ? a1 : b1;
        const bool rare_two = n.rare_is_a ? kTwoA : kTwoB;
        while (p <= last_block) {
            if (rare_alone) {
                const std::size_t from = p;
                p = rare_two ? SkipRareBlocks<true>(base, p, last_block, rare_offset, r0, r1)
                             : SkipRareBlocks<false>(base, p, last_block, rare_offset, r0, r1);
                skipped += (p - from) / kBlock;
                if (++held > kRareWarmUp && held * kRarePassed > skipped)
                    rare_alone = false;
            } else {
                p = SkipQuietBlocks<kTwoA, kTwoB>(base, p, last_block, offset_a, offset_b, a0, a1,
                                                  b0, b1);
            }
            if (p > last_block)
                break;
            for (std::size_t k = 0; k < kBlock / 32; ++k, p += 32) {
                const __m256i m =
                    Candidates<kTwoA, kTwoB>(base + p, offset_a, offset_b, a0, a1, b0, b1);
                const std::size_t q = check(p, static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
                if (q != std::string_view::npos)
                    return q;
            }
        }
    }
    for (; p + needle_size - 1 + 32 <= size; p += 32) {
        const __m256i m = Candidates<kTwoA, kTwoB>(base + p, offset_a, offset_b, a0, a1, b0, b1);
        const std::size_t q = check(p, static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
        if (q != std::string_view::npos)
            return q;
    }
    *resume = p;
    return std::string_view::npos;
}

std::size_t FindNeedle(const NeedleTables& n, std::string_view hay, std::size_t start) {
    if (!n.filter)
        return plain::FindNeedle(n, hay, start);
    const bool two_a = n.class_a[0] != n.class_a[1];
    const bool two_b = n.class_b[0] != n.class_b[1];
    std::size_t resume = start;
    std::size_t found;
    if (two_a && two_b)
        found = FindFiltered<true, true>(n, hay, start, &resume);
    else if (two_a)
        found = FindFiltered<true, false>(n, hay, start, &resume);
    else if (two_b)
        found = FindFiltered<false, true>(n, hay, start, &resume);
    else
        found = FindFiltered<false, false>(n, hay, start, &resume);
    if (found != std::string_view::npos)
        return found;
    return plain::FindNeedle(n, hay, resume);
}

constexpr ScanKernels kAvx2{"avx2", &ApplyMap, &FindInSet, &FindAllInSet, &FindNeedle};

}  // namespace

const ScanKernels* Avx2Kernels() {
    // The processor's features are read once; __builtin_cpu_init makes the answer right even
    // when this runs before the constructors of the runtime library that read them.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has ? &kAvx2 : nullptr;
}

}  // namespace velmora::fast

#else

namespace velmora::fast {

const ScanKernels* Avx2Kernels() {
    return nullptr;
}

}  // namespace velmora::fast

#endif
