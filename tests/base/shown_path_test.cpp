// How a path reads in the rows and messages: control bytes and bytes outside valid UTF-8 as
// \xHH, everything else as it is.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "base/shown_path.h"

namespace velmora {
namespace {

struct Case {
    const char* what;
    std::string path;
    std::string shown;
};

// std::string with the NUL byte inside, which a plain literal would end at.
std::string WithNul(const std::string& before, const std::string& after) {
    return before + std::string(1, '\0') + after;
}

const Case kCases[] = {
    {"empty", "", ""},
    {"plain ASCII", "/web/stranice/a.htm", "/web/stranice/a.htm"},
    {"Croatian letters",
     "/web/\xC4\x8C\xC4\x8D \xC4\x86\xC4\x87 \xC4\x90\xC4\x91 \xC5\xA0\xC5\xA1 "
     "\xC5\xBD\xC5\xBE.htm",
     "/web/\xC4\x8C\xC4\x8D \xC4\x86\xC4\x87 \xC4\x90\xC4\x91 \xC5\xA0\xC5\xA1 "
     "\xC5\xBD\xC5\xBE.htm"},
    {"backslashes", "/web/a\\b\\x0A.htm", "/web/a\\b\\x0A.htm"},
    {"printable ASCII", " !~{}[]'\"%$#@", " !~{}[]'\"%$#@"},
    {"three-byte letter", "\xE2\x82\xAC.htm", "\xE2\x82\xAC.htm"},
    {"four-byte letter", "\xF0\x9F\x98\x80.htm", "\xF0\x9F\x98\x80.htm"},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    {"C1 control in UTF-8", "a\xC2\x85z", "a\xC2\x85z"},
    {"newline", "/web/a\nb.htm", "/web/a\\x0Ab.htm"},
    {"carriage return and line feed", "a\r\nb", "a\\x0D\\x0Ab"},
    {"tab", "a\tb", "a\\x09b"},
    {"NUL", WithNul("a", "b"), "a\\x00b"},
    {"byte 1 and byte 31", "\x01\x1F", "\\x01\\x1F"},
    {"DEL", "a\x7F", "a\\x7F"},
    {"byte FF", "/web/a\xFF.htm", "/web/a\\xFF.htm"},
    {"Windows-1250 letters", "a\xE8\xE6\x9E.htm", "a\\xE8\\xE6\\x9E.htm"},
    // Bytes that form valid UTF-8 are kept, whatever encoding they were written in.
    {"Windows-1250 letters that read as UTF-8", "\xE8\x9A\x9E", "\xE8\x9A\x9E"},
    {"hex digits in upper case", "\xAB\xCD\xEF", "\\xAB\\xCD\\xEF"},
    {"lone continuation byte", "a\x80z", "a\\x80z"},
    {"two-byte overlong", "\xC0\xAF", "\\xC0\\xAF"},
    {"two-byte overlong below C2", "\xC1\xBF", "\\xC1\\xBF"},
    {"three-byte overlong", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
    {"four-byte overlong", "\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},
    {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"above the highest code point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"lead byte F5", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
    {"sequence cut by the end", "a\xE2\x82", "a\\xE2\\x82"},
    {"sequence cut by ASCII", "\xE2\x82z", "\\xE2\\x82z"},
    {"sequence cut by a newline", "\xC4\n", "\\xC4\\x0A"},
    {"valid letter after an invalid byte", "\xFF\xC4\x8D", "\\xFF\xC4\x8D"},
};

TEST(ShownPathTest, EscapesControlBytesAndBytesOutsideValidUtf8Only) {
    for (const Case& c : kCases)
        EXPECT_EQ(ShownPath(c.path), c.shown) << c.what;
}

TEST(ShownPathTest, ShowingAShownPathAgainChangesNothing) {
    for (const Case& c : kCases)
        EXPECT_EQ(ShownPath(ShownPath(c.path)), c.shown) << c.what;
}

TEST(ShownPathTest, EveryControlByteHasItsOwnEscape) {
    for (int byte = 0; byte < 0x20; ++byte) {
        char expected[5];
        std::snprintf(expected, sizeof expected, "\\x%02X", byte);
        EXPECT_EQ(ShownPath(std::string(1, static_cast<char>(byte))), expected) << byte;
    }
    EXPECT_EQ(ShownPath("\x7F"), "\\x7F");
}

}  // namespace
}  // namespace velmora
