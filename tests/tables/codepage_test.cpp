/*
 * Checks the conversions between CP-1250 bytes, Unicode code points and UTF-8 text, and the case
 * mapping of the same bytes. The tests fix the plain mapping and its round trip, then the letter
 * pairs, then what becomes of text outside the code page and of bytes that are not valid UTF-8.
 * They need no setup and share no data, so they may run in any order.
 */
#include "tables/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// Takes int so that values above 127, such as 200 or 0x80, can stand in a braced list; as a list
// of char they would be a narrowing error where char is signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

TEST(Codepage, EveryByteSurvivesTheRoundTripThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(UnicodeToCp1250(Cp1250ToUnicode(byte)), byte) << "byte " << b;
        // Built with a length and not from a C string, so that byte 0 is tested as one character
        // too.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Codepage, MapsTheLettersAndTheUndefinedBytes) {
    EXPECT_EQ(Cp1250ToUtf8(Bytes({200, 232, 198, 230, 208, 240, 138, 154, 142, 158})),
              "ČčĆćĐđŠšŽž");
    EXPECT_EQ(Cp1250ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Cp1250ToUnicode(0xFF), U'\u02D9');
    // Bytes without a character map to the code point of the same number, 0x81 to U+0081, which
    // lets them survive the way back.
    for (int undefined : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(Cp1250ToUnicode(static_cast<unsigned char>(undefined)),
                  static_cast<char32_t>(undefined));
    EXPECT_EQ(Utf8ToCp1250("Čak Đurđević €"),
              Bytes({200, 'a', 'k', ' ', 208, 'u', 'r', 240, 'e', 'v', 'i', 230, ' ', 0x80}));
}

struct CasePair {
    const char* letters;
    int upper;
    int lower;
};

TEST(Codepage, CasePairsOfTheCodePage) {
    const CasePair pairs[] = {
        {"Š/š", 0x8A, 0x9A}, {"Ž/ž", 0x8E, 0x9E}, {"Č/č", 0xC8, 0xE8}, {"Ć/ć", 0xC6, 0xE6},
        {"Đ/đ", 0xD0, 0xF0}, {"Ł/ł", 0xA3, 0xB3}, {"Ą/ą", 0xA5, 0xB9}, {"Ś/ś", 0x8C, 0x9C},
        {"Ź/ź", 0x8F, 0x9F}, {"Ż/ż", 0xAF, 0xBF}, {"Ľ/ľ", 0xBC, 0xBE}, {"A/a", 'A', 'a'},
        {"Z/z", 'Z', 'z'},
    };
    for (const CasePair& pair : pairs) {
        SCOPED_TRACE(pair.letters);
        const auto upper = static_cast<unsigned char>(pair.upper);
        const auto lower = static_cast<unsigned char>(pair.lower);
        // letters is the UTF-8 form of upper, slash, lower, so the byte values are checked against
        // real letters before the case functions are judged by them.
        EXPECT_EQ(Cp1250ToUtf8(Bytes({pair.upper, '/', pair.lower})), pair.letters);
        EXPECT_EQ(Cp1250ToLower(upper), lower);
        EXPECT_EQ(Cp1250ToLower(lower), lower);
        EXPECT_EQ(Cp1250ToUpper(lower), upper);
        EXPECT_EQ(Cp1250ToUpper(upper), upper);
        EXPECT_TRUE(Cp1250EqualIgnoringCase(upper, lower));
        EXPECT_EQ(Cp1250LowerTable()[upper], lower);
    }
}

TEST(Codepage, BytesWithoutACasePairStayAsTheyAre) {
    // ß, µ and ˙ have no second form in the code page; digits and signs have none at all.
    for (int b : {0xDF, 0xB5, 0xFF, int{'0'}, int{'9'}, int{'?'}, int{'@'}, int{'['}, int{'`'},
                  int{'{'}, 0x80, 0xA7}) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(Cp1250ToLower(byte), byte) << "byte " << b;
        EXPECT_EQ(Cp1250ToUpper(byte), byte) << "byte " << b;
    }
    EXPECT_FALSE(Cp1250EqualIgnoringCase('@', '`'));  // 0x40 and 0x60 differ by 0x20 only
    EXPECT_FALSE(Cp1250EqualIgnoringCase(0xC8, 0xC6));
}

TEST(Codepage, CaseMapIsAPairingOverAllBytes) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char lower = Cp1250ToLower(byte);
        const unsigned char upper = Cp1250ToUpper(byte);
        // A byte may change in one direction at most, and the changed byte must lead back: 0xC8
        // lowers to 0xE8, and 0xE8 raises to 0xC8.
        EXPECT_FALSE(lower != byte && upper != byte) << "byte " << b << " maps both ways";
        if (lower != byte) {
            EXPECT_EQ(Cp1250ToUpper(lower), byte) << "byte " << b;
        }
        if (upper != byte) {
            EXPECT_EQ(Cp1250ToLower(upper), byte) << "byte " << b;
        }
    }
}

TEST(Codepage, TextTheCodePageCannotHoldBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1250("日本"), "??");
    // Four UTF-8 bytes make one character here, so they give one question mark, not four.
    EXPECT_EQ(Utf8ToCp1250("a\xF0\x9F\x98\x80z"), "a?z");  // U+1F600
    EXPECT_EQ(Utf8ToCp1250("Ω"), "?");
    EXPECT_EQ(Utf8ToCp1250("?"), "?");
}

TEST(Codepage, InvalidUtf8BytesAreTakenAsTheyStand) {
    const std::string cases[] = {
        "\xC8",              // a lead byte at the end
        "\xC8x",             // a lead byte without its continuation
        "\xFF\xFE",          // never valid
        "\xC0\x80",          // overlong form
        "\xE2\x82",          // three-byte form cut short
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        std::string("\x80\0", 2),
    };
    for (const std::string& text : cases)
        EXPECT_EQ(Utf8ToCp1250(text), text) << Cp1250ToUtf8(text);
    // 0xC4 does not continue 0xC8, so 0xC8 is kept alone and decoding starts afresh at 0xC4, where
    // 0xC4 0x8D gives U+010D, byte 0xE8.
    EXPECT_EQ(Utf8ToCp1250("\xC8\xC4\x8D"), "\xC8\xE8");  // a stray byte, then č
}

}  // namespace
}  // namespace velmora
