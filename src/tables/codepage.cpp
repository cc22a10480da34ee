#include "tables/codepage.h"

#include <cstddef>

#include "tables/code_table.h"

namespace velmora {
namespace {

using HighHalf = std::array<char32_t, 128>;

// Bytes 128 to 255 of each page, from the Unicode mapping files as glibc's iconv holds them
// (tests/tables/codepage_iconv_test.cpp proves every byte and code point against it). The
// undefined bytes of Windows-1250 stand as their C1 controls.
constexpr HighHalf kWindows1250High{{
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
}};

// ISO 8859-2: bytes 80 to 9F are the C1 controls.
constexpr HighHalf kIso88592High{{
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,  // 80
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,  // 88
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,  // 90
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,  // 98
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
}};

// DOS 852 (IBM 852), with its box-drawing characters.
constexpr HighHalf kDos852High{{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
}};

constexpr CodePageData MakeCodePageData(const HighHalf& high) {
    CodePageData data{};
    for (std::size_t b = 0; b < 256; ++b)
        data.to_unicode[b] = b < 0x80 ? static_cast<char32_t>(b) : high[b - 0x80];
    for (std::int16_t& byte : data.from_unicode)
        byte = -1;
    for (std::size_t b = 0; b < 256; ++b)
        data.from_unicode[data.to_unicode[b]] = static_cast<std::int16_t>(b);
    return data;
}

constexpr bool IsOneToOne(const HighHalf& high) {
    for (std::size_t i = 0; i < 128; ++i) {
        if (high[i] < 0x80 || high[i] >= kCodePageReach)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (high[i] == high[j])
                return false;
        }
    }
    return true;
}
static_assert(IsOneToOne(kWindows1250High) && IsOneToOne(kIso88592High) && IsOneToOne(kDos852High));

constexpr CodePageData kWindows1250Data = MakeCodePageData(kWindows1250High);
constexpr CodePageData kIso88592Data = MakeCodePageData(kIso88592High);
constexpr CodePageData kDos852Data = MakeCodePageData(kDos852High);

// Unicode's simple lower-case mapping for the blocks that Windows-1250 draws from (Basic Latin,
// Latin-1 Supplement, Latin Extended-A). Other code points of the code page are not letters.
char32_t UnicodeToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        if (c == 0x178)
            return 0xFF;
        bool odd_is_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool is_upper = odd_is_upper ? (c % 2 == 1) : (c % 2 == 0);
        return is_upper ? c + 1 : c;
    }
    return c;
}

struct Tables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
    Tables() {
        for (int b = 0; b < 256; ++b) {
            lower[b] = upper[b] = static_cast<unsigned char>(b);
        }
        for (int b = 0; b < 256; ++b) {
            char32_t u = Cp1250ToUnicode(static_cast<unsigned char>(b));
            char32_t l = UnicodeToLower(u);
            if (l == u)
                continue;
            unsigned char lb = UnicodeToCp1250(l);
            if (lb == '?' && l != U'?')
                continue;  // the other form is not in the code page
            lower[b] = lb;
            upper[lb] = static_cast<unsigned char>(b);
        }
    }
};

const Tables& CaseTables() {
    static const Tables tables;
    return tables;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

const CodePageData& CodePageTables(CodePage page) {
    switch (page) {
        case CodePage::kIso88592:
            return kIso88592Data;
        case CodePage::kDos852:
            return kDos852Data;
        case CodePage::kWindows1250:
            break;
    }
    return kWindows1250Data;
}

std::string_view CodePageTableName(CodePage page) {
    switch (page) {
        case CodePage::kIso88592:
            return table_names::kIso88592;
        case CodePage::kDos852:
            return table_names::kDos852;
        case CodePage::kWindows1250:
            break;
    }
    return table_names::kWindows1250;
}

std::optional<CodePage> CodePageOfTable(std::string_view table_name) {
    for (CodePage page : kCodePages) {
        if (CodePageTableName(page) == table_name)
            return page;
    }
    return std::nullopt;
}

char32_t Cp1250ToUnicode(unsigned char byte) {
    return kWindows1250Data.to_unicode[byte];
}

unsigned char UnicodeToCp1250(char32_t code_point) {
    return UnicodeToCodePage(CodePage::kWindows1250, code_point).value_or('?');
}

std::string Cp1250ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    auto cont = [&](size_t k) {
        return k < n && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        size_t len = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            c = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            c = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            c = ((b & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
                (utf8[i + 3] & 0x3F);
            len = (c >= 0x10000 && c <= 0x10FFFF) ? 4 : 0;
        }
        if (len == 0) {  // not valid UTF-8: the byte as it stands
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        out += static_cast<char>(UnicodeToCp1250(c));
        i += len;
    }
    return out;
}

unsigned char Cp1250ToLower(unsigned char byte) {
    return CaseTables().lower[byte];
}
unsigned char Cp1250ToUpper(unsigned char byte) {
    return CaseTables().upper[byte];
}
const std::array<unsigned char, 256>& Cp1250LowerTable() {
    return CaseTables().lower;
}

}  // namespace velmora
