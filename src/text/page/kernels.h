// The loops of the whole-page conversion between a code page and UTF-8, in each of their forms:
// the plain one (plain.cpp), which every processor runs, and the AVX2 one (avx2.cpp), which
// copies runs of ASCII 32 bytes at a time and looks the other bytes up as the plain one does.
// whole_page.cpp prepares the tables once for each page and takes one form, chosen once at
// start; every form gives the same result on the same tables and text, which
// tests/text/differential/whole_page_forms_differential_test.cpp holds them to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tables/codepage.h"

namespace velmora::page {

// A code page's bytes as UTF-8: the sequence of each byte, its bytes first to last and zeros
// after, and its length (1 to 3); for the vector form the high nibbles that hold bytes of three
// (U+0800 and up), with a flag (0xFF) for each such byte of their 16.
struct ToUtf8Tables {
    std::array<std::array<char, 4>, 256> sequence{};
    std::array<std::uint8_t, 256> length{};
    std::size_t three_groups = 0;
    std::array<unsigned char, 8> three_nibble{};
    std::array<std::array<unsigned char, 16>, 8> three_flags{};
};

ToUtf8Tables MakeToUtf8Tables(const CodePageData& page);

// The page's byte of each code point below kCodePageReach, -1 where it lacks one.
struct FromUtf8Tables {
    const std::int16_t* from_unicode = nullptr;
};

// Why a pass from UTF-8 stopped.
enum class Utf8Stop : std::uint8_t {
    kEnd,      // every byte read
    kLacking,  // at a character the page lacks
    kInvalid,  // at a sequence that is not valid UTF-8
};

// Where a pass from UTF-8 stands: the bytes read and written, and at a stop the character the
// page lacks and the length of its sequence.
struct Utf8Progress {
    std::size_t read = 0;
    std::size_t written = 0;
    Utf8Stop stop = Utf8Stop::kEnd;
    char32_t code_point = 0;
    std::size_t length = 0;
};

struct PageKernels {
    const char* name;
    // The number of bytes the UTF-8 of the text takes.
    std::size_t (*utf8_size)(const ToUtf8Tables& tables, const char* src, std::size_t size);
    // Writes the UTF-8 of the text to dst, which has room for its utf8_size and 3 bytes more;
    // answers the utf8_size.
    std::size_t (*to_utf8)(const ToUtf8Tables& tables, const char* src, std::size_t size,
                           char* dst);
    // Reads UTF-8 on from at.read and writes the page's bytes on from dst + at.written, up to the
    // end of the text, a character the page lacks or an invalid sequence, whichever comes first;
    // at a stop, read stands at its first byte. dst has room for at.written + size - at.read.
    Utf8Progress (*from_utf8)(const FromUtf8Tables& tables, const char* src, std::size_t size,
                              char* dst, Utf8Progress at);
};

const PageKernels& PlainPageKernels();

// The AVX2 form, or nullptr where this build has none or the processor cannot run it.
const PageKernels* Avx2PageKernels();

// The fastest form the processor runs, chosen once; the plain form while tests have turned the
// vector forms off (fast::UseVectorPath).
const PageKernels& ActivePageKernels();

namespace plain {

std::size_t Utf8Size(const ToUtf8Tables& tables, const char* src, std::size_t size);
std::size_t ToUtf8(const ToUtf8Tables& tables, const char* src, std::size_t size, char* dst);
Utf8Progress FromUtf8(const FromUtf8Tables& tables, const char* src, std::size_t size, char* dst,
                      Utf8Progress at);
// FromUtf8 that ends at the first character at or past `end` (at most size): stop kEnd there.
Utf8Progress FromUtf8Until(const FromUtf8Tables& tables, const char* src, std::size_t size,
                           std::size_t end, char* dst, Utf8Progress at);

}  // namespace plain

// The length of the valid UTF-8 sequence that starts at src[i] (i < size) with its code point,
// or 0 when none does: a stray continuation byte, a lead byte of an overlong form (C0, C1, E0
// and F0 too short), a surrogate (ED A0 to ED BF), a code point past U+10FFFF (F4 90 and up,
// F5 to FF), or a sequence cut short by a wrong byte or the end of the text.
inline std::size_t DecodeUtf8(const char* src, std::size_t size, std::size_t i, char32_t* out) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(src[i + k]); };
    const unsigned char b = at(0);
    if (b < 0x80) {
        *out = b;
        return 1;
    }
    const std::size_t left = size - i;
    if (b >= 0xC2 && b <= 0xDF) {
        if (left < 2 || (at(1) & 0xC0) != 0x80)
            return 0;
        *out = (static_cast<char32_t>(b & 0x1F) << 6) | (at(1) & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte's range: A0 to BF after E0 (no overlongs), 80 to 9F after ED (no
        // surrogates), 80 to BF otherwise.
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
        if (left < 2 || at(1) < lo || at(1) > hi)
            return 0;
        if (left < 3 || (at(2) & 0xC0) != 0x80)
            return 0;
        *out = (static_cast<char32_t>(b & 0x0F) << 12) |
               (static_cast<char32_t>(at(1) & 0x3F) << 6) | (at(2) & 0x3F);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // 90 to BF after F0 (no overlongs), 80 to 8F after F4 (nothing past U+10FFFF).
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
        if (left < 2 || at(1) < lo || at(1) > hi)
            return 0;
        if (left < 3 || (at(2) & 0xC0) != 0x80 || left < 4 || (at(3) & 0xC0) != 0x80)
            return 0;
        *out = (static_cast<char32_t>(b & 0x07) << 18) |
               (static_cast<char32_t>(at(1) & 0x3F) << 12) |
               (static_cast<char32_t>(at(2) & 0x3F) << 6) | (at(3) & 0x3F);
        return 4;
    }
    return 0;
}

// One character that is not ASCII, from UTF-8 to the page: its byte written and the progress
// moved on, or the progress stopped at it. Inline, so that every form runs it without a call.
inline bool FromUtf8One(const FromUtf8Tables& tables, const char* src, std::size_t size, char* dst,
                        Utf8Progress& at) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(src, size, at.read, &c);
    if (length == 0) {
        at.stop = Utf8Stop::kInvalid;
        return false;
    }
    const std::int16_t byte = c < kCodePageReach ? tables.from_unicode[c] : -1;
    if (byte < 0) {
        at.stop = Utf8Stop::kLacking;
        at.code_point = c;
        at.length = length;
        return false;
    }
    dst[at.written++] = static_cast<char>(byte);
    at.read += length;
    return true;
}

}  // namespace velmora::page
