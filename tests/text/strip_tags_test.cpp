// The tag stripper: a "<", what follows it and the first ">" after it go; nothing else changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/strip_tags.h"
#include "text_test_support.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using test::Hex;

// Checks tag stripping against a table of inputs with their expected bytes, then against one long
// generated piece. The table test runs each row through both StripTags and StripTagsPlain, so the
// two forms must agree on it. The generated test builds its expected text alongside its input and
// calls StripTags.
struct StripCase {
    const char* label;
    // A std::string, not a char pointer, so a row can hold zero bytes; such a row needs the s
    // suffix, or the text would end at its first zero.
    std::string in;
    std::string expected;
};

const std::vector<StripCase>& StripCases() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<StripCase> cases = {
        {"empty piece", "", ""},
        {"no tag", "plain text", "plain text"},
        {"closing marks without a tag", "a > b >> c", "a > b >> c"},
        {"tag at the very start", "<b>text", "text"},
        {"tag at the very end", "text<br>", "text"},
        {"only a tag", "<p class=x>", ""},
        {"two tags in a row", "a<b><i>c", "ac"},
        {"empty tags", "x<><>y", "xy"},
        {"empty tag alone", "<>", ""},
        {"> before the first tag stays", "> x <b> y", "> x  y"},
        {"> between two tags stays", "<a>>b<c>", ">b"},
        {"second < inside a tag", "<a <b> c> d", " c> d"},
        {"double markers", "<<>>", ">"},
        {"> inside a quoted value ends the tag", "<a title=\"x>y\">z", "y\">z"},
        {"> inside a comment ends the tag", "<!-- a > b -->c", " b -->c"},
        {"lone < takes everything up to the next >", "if (a < b) x; <b>bold</b>!", "if (a bold!"},
        {"unclosed < stays with the rest", "<b>x</b> y < z", "x y < z"},
        {"unclosed < at the end", "a<", "a<"},
        {"only an unclosed <", "<", "<"},
        {"unclosed tag after text", "text <img src=x", "text <img src=x"},
        {"tag over line ends", "a<p\r\nclass=x\r\n>b\r\nc", "ab\r\nc"},
        {"character references are text", "&lt;b&gt; &#60;i&#62;", "&lt;b&gt; &#60;i&#62;"},
        {"8-bit letters around tags", "\xC8<i>\x8A</i>\xE8", "\xC8\x8A\xE8"},
        {"bytes 0 and 26 are ordinary", "a\0<b>\0c\x1A"s, "a\0\0c\x1A"s},
        {"a page", "<html><head><title>Naslov</title></head><body><p>Prvi red.</p></body></html>",
         "NaslovPrvi red."},
    };
    return cases;
}

TEST(StripTags, Cases) {
    for (const StripCase& c : StripCases()) {
        // Hex escapes the backslash too, so different bytes never give the same text.
        EXPECT_EQ(Hex(StripTags(c.in)), Hex(c.expected)) << c.label;
        EXPECT_EQ(Hex(StripTagsPlain(c.in)), Hex(c.expected)) << c.label << " (plain form)";
    }
}

TEST(StripTags, ResultIsTheTextOutsideTheTags) {
    // A piece built from known stretches and tags, many of them, with the stretches holding
    // closing marks: the result is the stretches joined, nothing else.
    std::string in;
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        // Closing marks here fall outside a tag, since the tag before has ended: i = 21 gives
        // "t21>", CR LF, all kept.
        const std::string kept =
            "t" + std::to_string(i) + (i % 3 == 0 ? ">" : "") + (i % 7 == 0 ? "\r\n" : "");
        // The only ">" must come last; an earlier one would end the tag and leave its remainder in
        // the result. For i = 1 the tag is <x1 <a="1">, whose second "<" opens nothing new.
        const std::string tag = i % 5 == 0 ? "<>" : "<x" + std::to_string(i) + " <a=\"1\">";
        in += kept + tag;
        expected += kept;
    }
    EXPECT_EQ(StripTags(in), expected);
}

}  // namespace
}  // namespace velmora
