// The plain form of the whole-page loops: a byte at a time, on every processor.
#include <cstring>

#include "text/page/kernels.h"

namespace velmora::page {

// The arrays start zeroed and each branch writes just the bytes its length covers, so the rest of
// every four-byte sequence stays zero.
ToUtf8Tables MakeToUtf8Tables(const CodePageData& page) {
    ToUtf8Tables tables;
    for (std::size_t b = 0; b < 256; ++b) {
        const char32_t c = page.to_unicode[b];
        auto& s = tables.sequence[b];
        if (c < 0x80) {
            s[0] = static_cast<char>(c);
            tables.length[b] = 1;
        } else if (c < 0x800) {
            // U+0141, for example, gives C0 | 5 = C5 and 80 | 1 = 81.
            s[0] = static_cast<char>(0xC0 | (c >> 6));
            s[1] = static_cast<char>(0x80 | (c & 0x3F));
            tables.length[b] = 2;
        } else {
            // No page reaches past U+25A0: three bytes at most.
            s[0] = static_cast<char>(0xE0 | (c >> 12));
            // U+20AC gives E2, 82 and AC.
            s[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s[2] = static_cast<char>(0x80 | (c & 0x3F));
            tables.length[b] = 3;
        }
    }
    // Only bytes 80 to FF are grouped, so there are at most 8 groups, as many as the arrays hold
    // and the vector form's function table goes up to. That form counts bytes below 80 as one byte
    // of UTF-8 each, whatever length says, so a page must map them to ASCII.
    for (std::size_t hi = 8; hi < 16; ++hi) {
        std::array<unsigned char, 16> flags{};
        bool any = false;
        for (std::size_t lo = 0; lo < 16; ++lo) {
            const bool three = tables.length[hi * 16 + lo] == 3;
            flags[lo] = three ? 0xFF : 0;
            any = any || three;
        }
        // A high nibble without bytes of three gets no group, which spares the vector form a
        // comparison per block.
        if (any) {
            tables.three_nibble[tables.three_groups] = static_cast<unsigned char>(hi);
            tables.three_flags[tables.three_groups] = flags;
            ++tables.three_groups;
        }
    }
    return tables;
}

namespace plain {

std::size_t Utf8Size(const ToUtf8Tables& tables, const char* src, std::size_t size) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < size; ++i)
        total += tables.length[static_cast<unsigned char>(src[i])];
    return total;
}

// The order front to back matters: the zeros one sequence leaves after its length are overwritten
// by the next.
std::size_t ToUtf8(const ToUtf8Tables& tables, const char* src, std::size_t size, char* dst) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(src[i]);
        // All four bytes of the sequence, then on by its length: the 3 bytes of room after
        // the end take what the last ones write past it.
        std::memcpy(dst + w, tables.sequence[b].data(), 4);
        w += tables.length[b];
    }
    return w;
}

Utf8Progress FromUtf8(const FromUtf8Tables& tables, const char* src, std::size_t size, char* dst,
                      Utf8Progress at) {
    return FromUtf8Until(tables, src, size, size, dst, at);
}

// `end` bounds where a character may start, `size` how far its sequence may reach. With end at 64,
// a three-byte character at 63 is still read whole and read ends at 66.
Utf8Progress FromUtf8Until(const FromUtf8Tables& tables, const char* src, std::size_t size,
                           std::size_t end, char* dst, Utf8Progress at) {
    at.stop = Utf8Stop::kEnd;
    while (at.read < end) {
        const char c = src[at.read];
        if (static_cast<unsigned char>(c) < 0x80) {
            dst[at.written++] = c;
            ++at.read;
        } else if (!FromUtf8One(tables, src, size, dst, at)) {
            return at;
        }
    }
    return at;
}

}  // namespace plain

const PageKernels& PlainPageKernels() {
    static constexpr PageKernels kPlain{"plain", &plain::Utf8Size, &plain::ToUtf8,
                                        &plain::FromUtf8};
    return kPlain;
}

}  // namespace velmora::page
