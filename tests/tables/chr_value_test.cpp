/*
 * Pins down how a table value with "chr(" in it becomes a single byte and how the number inside is
 * read. Lists of inputs with their expected results run through DecodeTableValue: first values
 * that decode or stay as they are, then very long ones, then numbers that must throw a
 * PlatformError. ReadTableNumber is then called directly, to show where reading a number stops and
 * that text without a number gives 0.
 */
#include "tables/chr_value.h"

#include <gtest/gtest.h>

#include <string>

#include "base/platform_error.h"

namespace velmora {
namespace {

struct DecodeCase {
    std::string value;
    std::string decoded;
};

TEST(DecodeTableValue, ChrValuesBecomeOneByte) {
    // A zero byte is written std::string(1, '\0') because the literal "\0" would convert to an
    // empty string. In the rows read from the 5th character, "Achr(66)" leaves "(66)", which
    // starts with no number and gives 0, while "xxxx42 chr(" leaves "42 chr(" and gives byte 42,
    // the asterisk.
    const DecodeCase cases[] = {
        {"chr(200)", "\xC8"},
        {"CHR(65)", "A"},
        {"cHr(65)", "A"},
        {"chr(65.5)", "B"},  // an exact half goes to the even neighbour
        {"chr(66.5)", "B"},
        {"chr(67.5)", "D"},
        {"chr(65.49)", "A"},
        {"chr(65.51)", "B"},
        {"chr(.5)", std::string(1, '\0')},
        {"chr(1.5)", std::string(1, '\x02')},
        {"chr(254.5)", "\xFE"},
        {"chr(-0.5)", std::string(1, '\0')},
        {"chr(", std::string(1, '\0')},  // no number at all reads as 0
        {"chr()", std::string(1, '\0')},
        {"chr(x65)", std::string(1, '\0')},
        {"chr(65)", "A"},
        {"chr(65)abc", "A"},  // reading stops at the bracket
        {"chr(65abc", "A"},
        {"chr(65,5)", "A"},
        {"chr(0x41)", std::string(1, '\0')},
        {"chr(+66)", "B"},
        {"chr(&H41)", "A"},
        {"chr(&h41)", "A"},
        {"chr(&HfF)", "\xFF"},
        {"chr(&O101)", "A"},
        {"chr(&o101)", "A"},
        {"chr(&O18)", std::string(1, '\x01')},  // 8 is no octal digit
        {"chr(&H)", std::string(1, '\0')},
        {"chr(&X41)", std::string(1, '\0')},
        {"chr(& H 4 1)", "A"},
        {"chr( 6 5 )", "A"},  // blanks, tabs and line feeds count nowhere
        {"chr(\t6\n5)", "A"},
        {"chr(- 0 . 4)", std::string(1, '\0')},
        {"chr(6.5e1)", "A"},
        {"chr(6.5E+1)", "A"},
        {"chr(6500e-2)", "A"},
        {"chr(1e2)", "d"},
        {"chr(1 e 2)", "d"},
        {"chr(66e)", "B"},  // an exponent without digits does not count
        {"chr(66e+)", "B"},
        {"chr(5.)", std::string(1, '\x05')},
        {"chr(1e-400)", std::string(1, '\0')},
        {"chr(0e999999999999)", std::string(1, '\0')},
        // Read from the 5th character, wherever "chr(" stands.
        {"Achr(66)", std::string(1, '\0')},
        {"xxxx42 chr(", "*"},
        {"abcd7chr(", std::string(1, '\x07')},
        {"Ch"
         "chr(66)",
         std::string(1, '\0')},
        // Without "chr(" a value stays as it is.
        {"Ch", "Ch"},
        {"", ""},
        {"chr", "chr"},
        {"chr 65", "chr 65"},
        {"ch(65)", "ch(65)"},
        {"\xC8\xE8", "\xC8\xE8"},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(DecodeTableValue(c.value), c.decoded) << "value '" << c.value << "'";
}

TEST(DecodeTableValue, LongValuesAreReadWhole) {
    // Blanks and leading zeros may not use up a limit on length or digits: the 65 after 100000 of
    // them must still be reached.
    EXPECT_EQ(DecodeTableValue("chr(" + std::string(100000, ' ') + "65)"), "A");
    EXPECT_EQ(DecodeTableValue("chr(" + std::string(100000, '0') + "65)"), "A");
    // A tiny fraction rounds to 0, however many digits it takes to write.
    EXPECT_EQ(DecodeTableValue("chr(0." + std::string(100000, '0') + "1)"), std::string(1, '\0'));
    const std::string plain(100000, 'c');
    EXPECT_EQ(DecodeTableValue(plain), plain);
}

struct ErrorCase {
    std::string value;
    int number;
};

TEST(DecodeTableValue, NumbersOutsideAByteAreErrors) {
    // The number is rounded before its range is checked: -0.6 becomes -1 and fails, while -0.5 in
    // the list above goes to 0 and passes. The error number then depends on the size: 2147483647
    // still fits a signed 32-bit integer and is an invalid argument, one more is an overflow. The
    // last rows go past the range of a double or of 64 bits and must end as overflows too.
    const ErrorCase cases[] = {
        {"chr(256)", kErrInvalidArgument},
        {"chr(-1)", kErrInvalidArgument},
        {"chr(255.5)", kErrInvalidArgument},  // rounds to 256
        {"chr(-0.6)", kErrInvalidArgument},
        {"chr(&H100)", kErrInvalidArgument},
        {"chr(&O400)", kErrInvalidArgument},
        {"chr(2147483647)", kErrInvalidArgument},
        {"chr(-2147483648)", kErrInvalidArgument},
        {"chr(2147483648)", kErrOverflow},  // too large for a 32-bit integer
        {"chr(-2147483649)", kErrOverflow},
        {"chr(99999999999)", kErrOverflow},
        {"chr(1e400)", kErrOverflow},
        {"chr(" + std::string(400, '9') + ")", kErrOverflow},
        {"chr(&HFFFFFFFFFFFFFFFFFFFF)", kErrOverflow},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.value);
        try {
            DecodeTableValue(c.value);
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the whole test.
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), c.number);
            // Only the first 20 characters are looked for, so a description that cuts the
            // 400-digit value short still passes; substr gives shorter values whole.
            EXPECT_NE(error.description().find(c.value.substr(0, 20)), std::string::npos)
                << error.description();
        }
    }
}

TEST(ReadTableNumber, ReadsTheLongestNumberAtTheStart) {
    EXPECT_EQ(ReadTableNumber(""), 0.0);
    EXPECT_EQ(ReadTableNumber("-"), 0.0);
    EXPECT_EQ(ReadTableNumber("."), 0.0);
    EXPECT_EQ(ReadTableNumber("e5"), 0.0);
    EXPECT_EQ(ReadTableNumber("--5"), 0.0);
    // The leading blank is skipped and x ends the number, so -1.25e2 is read: -1.25 * 100 = -125.
    EXPECT_EQ(ReadTableNumber(" -1.25e2x"), -125.0);
    // The second point ends the number. The comparison is exact, so the result must be the very
    // double that the literal 1.2 gives.
    EXPECT_EQ(ReadTableNumber("1.2.3"), 1.2);
    EXPECT_EQ(ReadTableNumber("&H7FFFFFFF"), 2147483647.0);
    // Octal 777 is 7 * 64 + 7 * 8 + 7 = 511.
    EXPECT_EQ(ReadTableNumber("&o777"), 511.0);
}

}  // namespace
}  // namespace velmora
