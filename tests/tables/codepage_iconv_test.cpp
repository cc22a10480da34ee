// The three code pages against the C library's iconv(3), which holds the Unicode mapping files:
// every byte of each page read both ways, and every code point of Unicode written to each page,
// so that what a page holds and what it lacks are the library's facts, not ours. The one
// difference is ours on purpose: the five bytes Windows-1250 leaves undefined, which iconv
// refuses and the program reads as the C1 controls of the same value (and writes back).
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "tables/code_table.h"
#include "tables/codepage.h"

namespace velmora {
namespace {

const char* IconvName(CodePage page) {
    switch (page) {
        case CodePage::kWindows1250:
            return "WINDOWS-1250";
        case CodePage::kIso88592:
            return "ISO-8859-2";
        case CodePage::kDos852:
            return "IBM852";
    }
    return "";
}

std::string Name(CodePage page) {
    return std::string(CodePageTableName(page));
}

// One direction of iconv, opened once for all the calls of a test.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The converted bytes, or nothing when iconv refuses the input.
    std::optional<std::string> Convert(std::string in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_at = in.data();
        std::size_t in_left = in.size();
        std::array<char, 16> out{};
        char* out_at = out.data();
        std::size_t out_left = out.size();
        if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &out_at, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        return std::string(out.data(), out.size() - out_left);
    }

  private:
    iconv_t cd_;
};

std::string Utf32(char32_t c) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return bytes;
}

std::optional<char32_t> OneCodePoint(const std::optional<std::string>& utf32) {
    if (!utf32 || utf32->size() != 4)
        return std::nullopt;
    char32_t c = 0;
    for (int i = 3; i >= 0; --i)
        c = (c << 8) | static_cast<unsigned char>((*utf32)[static_cast<std::size_t>(i)]);
    return c;
}

const std::set<int> kWindows1250Undefined{0x81, 0x83, 0x88, 0x90, 0x98};

bool UndefinedByUs(CodePage page, int byte) {
    return page == CodePage::kWindows1250 && kWindows1250Undefined.count(byte) != 0;
}

TEST(CodepageIconv, EveryByteOfEachPageReadsAsIconvReadsIt) {
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(Name(page));
        Iconv decode("UTF-32LE", IconvName(page));
        ASSERT_TRUE(decode.ok()) << "iconv has no " << IconvName(page);
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const std::optional<char32_t> expected =
                OneCodePoint(decode.Convert(std::string(1, static_cast<char>(b))));
            if (UndefinedByUs(page, b)) {
                EXPECT_FALSE(expected.has_value()) << "byte " << b;
                EXPECT_EQ(CodePageToUnicode(page, byte), static_cast<char32_t>(b));
                continue;
            }
            ASSERT_TRUE(expected.has_value()) << "iconv refuses byte " << b;
            EXPECT_EQ(CodePageToUnicode(page, byte), *expected) << "byte " << b;
        }
    }
}

// Every code point but the surrogates, which are no characters: the page holds exactly those
// that iconv writes to it, as the same byte, and lacks all the others.
TEST(CodepageIconv, EveryCodePointIsHeldOrLackedAsIconvHasIt) {
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(Name(page));
        Iconv encode(IconvName(page), "UTF-32LE");
        ASSERT_TRUE(encode.ok()) << "iconv has no " << IconvName(page);
        int held = 0;
        int lacked_below_reach = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            std::optional<std::string> expected = encode.Convert(Utf32(c));
            // glibc drops the tag characters (U+E0000 to U+E007F) without a word: no byte,
            // so not held either.
            if (expected && expected->empty())
                expected.reset();
            const std::optional<unsigned char> ours = UnicodeToCodePage(page, c);
            if (c < 0x100 && UndefinedByUs(page, static_cast<int>(c))) {
                EXPECT_FALSE(expected.has_value());
                EXPECT_EQ(ours, static_cast<unsigned char>(c));
                ++held;
                continue;
            }
            if (!expected) {
                EXPECT_FALSE(ours.has_value()) << "U+" << std::hex << static_cast<long>(c);
                if (c < kCodePageReach)
                    ++lacked_below_reach;
                continue;
            }
            ASSERT_EQ(expected->size(), 1u) << "U+" << std::hex << static_cast<long>(c);
            EXPECT_EQ(ours, static_cast<unsigned char>((*expected)[0]))
                << "U+" << std::hex << static_cast<long>(c);
            EXPECT_LT(c, kCodePageReach);
            ++held;
        }
        // One code point for each byte and no more: the page is a one-to-one map.
        EXPECT_EQ(held, 256);
        EXPECT_EQ(lacked_below_reach, static_cast<int>(kCodePageReach) - 256);
    }
}

// The Windows-1250 functions the rest of the program uses read the same data.
TEST(CodepageIconv, TheProgramsCodePageIsTheWindows1250OfTheData) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(Cp1250ToUnicode(byte), CodePageToUnicode(CodePage::kWindows1250, byte));
    }
    EXPECT_EQ(UnicodeToCp1250(U'\u20AC'), 0x80);
    EXPECT_EQ(UnicodeToCp1250(U'\u2500'), '?');  // box drawing: DOS 852 only
    EXPECT_EQ(UnicodeToCodePage(CodePage::kDos852, U'\u2500'), 0xC4);
}

// The letters of each built-in code page table are the page's bytes of Č č Ć ć Đ đ Š š Ž ž.
TEST(CodepageIconv, TheTablesOfTheCodePagesNameTheirPages) {
    const std::u32string letters = U"ČčĆćĐđŠšŽž";
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(Name(page));
        EXPECT_EQ(CodePageOfTable(CodePageTableName(page)), page);
        const CodeTable* table = FindCodeTable(CodePageTableName(page), CustomTables{});
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->size(), 11u);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const std::string& form = (*table)[i + 1];
            ASSERT_EQ(form.size(), 1u);
            EXPECT_EQ(CodePageToUnicode(page, static_cast<unsigned char>(form[0])), letters[i]);
        }
    }
    for (std::string_view other : {table_names::kUnicodeUtf8, table_names::kCroscii,
                                   table_names::kSymbolicHtml, table_names::kCcdsz})
        EXPECT_FALSE(CodePageOfTable(other).has_value()) << other;
}

}  // namespace
}  // namespace velmora
