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

__attribute__((target("avx2"))) std::size_t Utf8Size(const ToUtf8Tables& tables, const char* src,
                                                     std::size_t size) {
    std::size_t total = 0;
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        total += 32;
        // Each byte of 128 or more adds the bytes of its sequence after the first.
        for (unsigned bits = HighBits(src + i); bits != 0; bits &= bits - 1) {
            const auto b = static_cast<unsigned char>(src[i + static_cast<unsigned>(__builtin_ctz(bits))]);
            total += tables.length[b] - 1u;
        }
    }
    return total + plain::Utf8Size(tables, src + i, size - i);
}

__attribute__((target("avx2"))) std::size_t ToUtf8(const ToUtf8Tables& tables, const char* src,
                                                   std::size_t size, char* dst) {
    std::size_t i = 0;
    std::size_t w = 0;
    // Each byte writes at least one, so while 32 bytes are left to read, 32 are left to write.
    while (i + 32 <= size) {
        const unsigned bits = HighBits(src + i);
        Copy32(dst + w, src + i);
        if (bits == 0) {
            i += 32;
            w += 32;
            continue;
        }
        const auto ascii = static_cast<std::size_t>(__builtin_ctz(bits));
        i += ascii;
        w += ascii;
        // The run of bytes of 128 or more, then back to the blocks.
        do {
            const auto b = static_cast<unsigned char>(src[i]);
            std::memcpy(dst + w, tables.sequence[b].data(), 4);
            w += tables.length[b];
            ++i;
        } while (i < size && static_cast<unsigned char>(src[i]) >= 0x80);
    }
    return w + plain::ToUtf8(tables, src + i, size - i, dst + w);
}

__attribute__((target("avx2"))) Utf8Progress FromUtf8(const FromUtf8Tables& tables,
                                                      const char* src, std::size_t size,
                                                      char* dst, Utf8Progress at) {
    at.stop = Utf8Stop::kEnd;
    // No character writes more bytes than it reads: while 32 bytes are left to read, dst has
    // room for 32.
    while (at.read + 32 <= size) {
        const unsigned bits = HighBits(src + at.read);
        Copy32(dst + at.written, src + at.read);
        if (bits == 0) {
            at.read += 32;
            at.written += 32;
            continue;
        }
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
