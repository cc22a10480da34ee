// The AVX2 form of the whole-page loops: runs of ASCII copied 32 bytes at a time, every other
// byte looked up as the plain loops look it up, the last bytes by the plain loops. Only the
// functions marked target("avx2") use the instructions, and they are reached only through
// Avx2PageKernels(), which answers nullptr on a processor without them.
#include "text/page/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_X86_VECTOR 1
#else
#define VELMORA_X86_VECTOR 0
#endif

#if VELMORA_X86_VECTOR

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace velmora::page {
namespace {

__attribute__((target("avx2"))) unsigned HighBits(const char* at) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return static_cast<unsigned>(_mm256_movemask_epi8(v));
}

// Copies 32 bytes; the loops call it where both sides have room for them.
__attribute__((target("avx2"))) void Copy32(char* dst, const char* src) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
}

// A block of 32 with more bytes of 128 or more than this goes byte by byte as a whole: a jump
// back to the vector loop for each would cost more than it saves.
constexpr int kSparse = 4;
// The stretch that then goes byte by byte, before the next look at a block.
constexpr std::size_t kDenseStretch = 64;

template <std::size_t Groups>
__attribute__((target("avx2"))) std::size_t Utf8SizeBlocks(const ToUtf8Tables& tables,
                                                           const char* src, std::size_t size,
                                                           std::size_t* total) {
    __m256i keys[Groups > 0 ? Groups : 1];
    __m256i flags[Groups > 0 ? Groups : 1];
    for (std::size_t g = 0; g < Groups; ++g) {
        keys[g] = _mm256_set1_epi8(static_cast<char>(tables.three_nibble[g]));
        __m128i t;
        std::memcpy(&t, tables.three_flags[g].data(), 16);
        flags[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    std::size_t sum = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const auto bits = static_cast<unsigned>(_mm256_movemask_epi8(v));
        sum += 32;
        if (bits == 0)
            continue;
        // One more byte for each of 128 or more, and one more again for those of three.
        sum += static_cast<std::size_t>(__builtin_popcount(bits));
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
        const __m256i lo = _mm256_and_si256(v, low_nibble);
        __m256i three = _mm256_setzero_si256();
        for (std::size_t g = 0; g < Groups; ++g) {
            three = _mm256_or_si256(three, _mm256_and_si256(_mm256_cmpeq_epi8(hi, keys[g]),
                                                            _mm256_shuffle_epi8(flags[g], lo)));
        }
        sum += static_cast<std::size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(three))));
    }
    *total = sum;
    return i;
}

using Utf8SizeBlocksFn = std::size_t (*)(const ToUtf8Tables&, const char*, std::size_t,
                                         std::size_t*);
// Utf8SizeBlocks<n> at index n, for 0 to 8 high nibbles of bytes of three.
constexpr Utf8SizeBlocksFn kUtf8SizeBlocks[] = {
    &Utf8SizeBlocks<0>, &Utf8SizeBlocks<1>, &Utf8SizeBlocks<2>,
    &Utf8SizeBlocks<3>, &Utf8SizeBlocks<4>, &Utf8SizeBlocks<5>,
    &Utf8SizeBlocks<6>, &Utf8SizeBlocks<7>, &Utf8SizeBlocks<8>};

std::size_t Utf8Size(const ToUtf8Tables& tables, const char* src, std::size_t size) {
    std::size_t total = 0;
    const std::size_t i = kUtf8SizeBlocks[tables.three_groups](tables, src, size, &total);
    return total + plain::Utf8Size(tables, src + i, size - i);
}

// One byte's sequence, all four bytes of it; the room after the end takes the rest.
inline std::size_t PutSequence(const ToUtf8Tables& tables, unsigned char b, char* at) {
    std::memcpy(at, tables.sequence[b].data(), 4);
    return tables.length[b];
}

__attribute__((target("avx2"))) std::size_t ToUtf8(const ToUtf8Tables& tables, const char* src,
                                                   std::size_t size, char* dst) {
    std::size_t i = 0;
    std::size_t w = 0;
    // Each byte writes at least one, so while 32 bytes are left to read, 32 are left to write.
    while (i + 32 <= size) {
        const unsigned bits = HighBits(src + i);
        if (bits == 0) {
            Copy32(dst + w, src + i);
            i += 32;
            w += 32;
            continue;
        }
        if (__builtin_popcount(bits) > kSparse) {
            const std::size_t n = std::min(size - i, kDenseStretch);
            w += plain::ToUtf8(tables, src + i, n, dst + w);
            i += n;
            continue;
        }
        Copy32(dst + w, src + i);
        const auto ascii = static_cast<std::size_t>(__builtin_ctz(bits));
        i += ascii;
        w += ascii;
        // The run of bytes of 128 or more, then back to the blocks.
        do {
            w += PutSequence(tables, static_cast<unsigned char>(src[i]), dst + w);
            ++i;
        } while (i < size && static_cast<unsigned char>(src[i]) >= 0x80);
    }
    return w + plain::ToUtf8(tables, src + i, size - i, dst + w);
}

__attribute__((target("avx2"))) Utf8Progress FromUtf8(const FromUtf8Tables& tables, const char* src,
                                                      std::size_t size, char* dst,
                                                      Utf8Progress at) {
    at.stop = Utf8Stop::kEnd;
    // No character writes more bytes than it reads: while 32 bytes are left to read, dst has
    // room for 32.
    while (at.read + 32 <= size) {
        const unsigned bits = HighBits(src + at.read);
        if (bits == 0) {
            Copy32(dst + at.written, src + at.read);
            at.read += 32;
            at.written += 32;
            continue;
        }
        if (__builtin_popcount(bits) > kSparse) {
            // Character by character to the end of the stretch, or the first past it.
            at = plain::FromUtf8Until(tables, src, size, std::min(size, at.read + kDenseStretch),
                                      dst, at);
            if (at.stop != Utf8Stop::kEnd)
                return at;
            continue;
        }
        Copy32(dst + at.written, src + at.read);
        const auto ascii = static_cast<std::size_t>(__builtin_ctz(bits));
        at.read += ascii;
        at.written += ascii;
        do {
            if (!FromUtf8One(tables, src, size, dst, at))
                return at;
        } while (at.read < size && static_cast<unsigned char>(src[at.read]) >= 0x80);
    }
    return plain::FromUtf8(tables, src, size, dst, at);
}

constexpr PageKernels kAvx2{"avx2", &Utf8Size, &ToUtf8, &FromUtf8};

}  // namespace

const PageKernels* Avx2PageKernels() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has ? &kAvx2 : nullptr;
}

}  // namespace velmora::page

#else

namespace velmora::page {

const PageKernels* Avx2PageKernels() {
    return nullptr;
}

}  // namespace velmora::page

#endif
