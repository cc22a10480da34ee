// The detection of src/text/detect.cpp, which skips the bytes no reading stops at and shares one
// pass over the text among the readings, against the reference that reads every byte
// (detect_reference.cpp): every field of the answer the same, on the fixtures in every table,
// seeded random texts of markup, code, high bytes, UTF-8, references and custom forms, every
// cut of a few texts, and texts that end inside a form or a tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "detect_reference.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/detect.h"
#include "text_test_support.h"

namespace velmora {
namespace {

using test::Hex;
namespace names = table_names;

// Binary mode keeps line ends and high bytes as they are in the file. A file that does not open
// records a failure here, but the call still returns, with an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/detect/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Custom tables whose forms the built-in readers do not have: TeX's (backslashes and braces,
// CROSCII's signs), and one of awkward forms: a "<" inside a form, a form that starts with "&",
// forms of high bytes longer than a UTF-8 sequence, a form that is a prefix of another, and
// entries past the ten letters.
CustomTables Custom() {
    // Entry 0 is left empty because forms count from 1. The reference takes entry minus 1 as the
    // letter, an even number being a capital: "\\v{C}" at entry 1 is letter 0, "\\v{c}" at entry 2
    // is letter 1. "\\ss{}" at entry 11 becomes 10, past the ten, so it counts as a letter found
    // but gains no score.
    CustomTables custom;
    custom.loaded = true;
    custom.name1 = "TeX";
    custom.table1 = {"",       "\\v{C}", "\\v{c}", "\\'{C}", "\\'{c}", "\\DJ{}",
                     "\\dj{}", "\\v{S}", "\\v{s}", "\\v{Z}", "\\v{z}", "\\ss{}"};
    custom.name2 = "Oznake";
    // "\xC4\x8C\xC4" begins with the UTF-8 bytes of a letter, so two readings claim the same
    // place. "\xC8" and "\xC8\xC8" check that the longer form is tried first. With "a<C" a tag may
    // start at the form's second byte, and the reference then steps over that markup range instead
    // of entering it.
    custom.table2 = {"",         "a<C", "&C;", "\xC4\x8C\xC4", "[[", "]", "x|", "\xC8",
                     "\xC8\xC8", "#s",  "(",   "\x9E!",        "~~"};
    custom.count = 12;
    return custom;
}

// The empty custom tables are a temporary that is gone on return, so the names asked for here must
// not include a custom one.
std::vector<DetectionCandidate> Builtin() {
    return DetectionCandidates(OldSelectorNames(), CustomTables{});
}

// The extra names go after the built-in ones. An answer lists its tables in candidate order, so
// both detections must be given the same list.
std::vector<DetectionCandidate> WithCustom() {
    static const CustomTables custom = Custom();  // the candidates point into it
    std::vector<std::string> names = OldSelectorNames();
    names.push_back(std::string(names::kCcdsz));
    names.push_back(custom.name1);
    names.push_back(custom.name2);
    return DetectionCandidates(names, custom);
}

// The letters of a UTF-8 fixture in a table's forms (the fixtures hold no other character from
// 0x80 up than Windows-1250 has).
std::string Encode(const std::string& utf8, std::string_view table_name,
                   const CustomTables& custom = {}) {
    // The text goes from UTF-8 to Windows-1250 and from there to the target table, so a character
    // that Windows-1250 lacks has no way through. The plan's inputs repeat the custom names and
    // count so that they agree with the tables passed in.
    PlanInputs inputs;
    inputs.old_table_name = std::string(names::kWindows1250);
    inputs.search_replace = false;
    inputs.custom_name1 = custom.name1;
    inputs.custom_name2 = custom.name2;
    inputs.custom_count = custom.count;
    inputs.custom_loaded = custom.loaded;
    const CodeTable* to = FindCodeTable(table_name, custom);
    EXPECT_NE(to, nullptr) << table_name;
    return ConvertText(Utf8ToCp1250(utf8), *FindCodeTable(names::kWindows1250, {}), *to,
                       ComputeConversionPlan(inputs));
}

// Prints the same seven fields that Same compares. A field added to Detection has to be added in
// both places, or a difference in it goes unseen.
std::string Describe(const Detection& d) {
    std::string out = "kind " + std::to_string(static_cast<int>(d.kind)) + ", tables";
    for (const std::string& name : d.tables)
        out += " [" + name + "]";
    out += ", mixed with";
    for (const std::string& name : d.mixed_with)
        out += " [" + name + "]";
    return out + ", confidence " + std::to_string(d.confidence) + ", letters " +
           std::to_string(d.letters) + ", declared [" + d.declared + "]" +
           (d.declaration_disagrees ? " disagrees" : "");
}

// Both detections of a text among the candidates, every field; the text in hex where they
// differ.
bool Same(const std::string& text, const std::vector<DetectionCandidate>& candidates,
          const std::string& what) {
    // The scores behind an answer are not compared. A small drift in them shows up only when it
    // changes the winning table, the mixed result or the confidence, which the reference rounds to
    // a whole percent.
    const Detection fast = DetectTable(text, candidates);
    const Detection reference = reference::DetectTable(text, candidates);
    const bool same = fast.kind == reference.kind && fast.tables == reference.tables &&
                      fast.mixed_with == reference.mixed_with &&
                      fast.confidence == reference.confidence && fast.letters == reference.letters &&
                      fast.declared == reference.declared &&
                      fast.declaration_disagrees == reference.declaration_disagrees;
    // The message is built only on failure, so the many passing comparisons do not pay for
    // Describe and Hex. The result is also returned, so that a caller's ASSERT_TRUE can end its
    // test at the first difference.
    EXPECT_TRUE(same) << what << "\n  fast:      " << Describe(fast)
                      << "\n  reference: " << Describe(reference)
                      << "\n  text: " << Hex(text.substr(0, 600));
    return same;
}

const char* const kFixtures[] = {"tail.txt", "output_error.txt", "mknod.txt"};

// The brackets and "|" in the style and script would read as letters in a table of ASCII signs,
// but both elements are skipped whole. The title's word is read, since only its tags are markup.
const std::string kHead =
    "<html><head><title>tail</title><style>body{margin:0} a[href]{color:red}</style>"
    "<script>var a = [1, 2]; a[0] = a[1] | 0;</script></head><body><p>";
const std::string kFoot = "</p><!-- {kraj} --></body></html>\n";

// Every fixture in every table, bare and among markup, and real UTF-8; then two tables joined.
TEST(DetectDifferential, FixturesInEveryTable) {
    const CustomTables custom = Custom();
    std::vector<std::string> tables = NewSelectorNames();
    tables.push_back(custom.name1);
    tables.push_back(custom.name2);
    for (const char* fixture : kFixtures) {
        const std::string utf8 = Fixture(fixture);
        // The texts in the custom tables are also put to the built-in candidates, so the two
        // detections must agree on forms that no candidate knows as well.
        for (const auto& candidates : {Builtin(), WithCustom()}) {
            ASSERT_TRUE(Same(utf8, candidates, fixture));
            ASSERT_TRUE(Same(kHead + utf8 + kFoot, candidates, fixture));
            for (const std::string& table : tables) {
                const std::string text = Encode(utf8, table, custom);
                const std::string what = std::string(fixture) + " in " + table;
                ASSERT_TRUE(Same(text, candidates, what));
                ASSERT_TRUE(Same(kHead + text + kFoot, candidates, what + " among markup"));
                // Two tables in one text lead to the mixed answer: the second reading needs at
                // least two sure letters on bytes that the winner leaves, and enough weight in
                // all.
                ASSERT_TRUE(Same(text + Encode(Fixture("tail.txt"), names::kIso88592), candidates,
                                 what + " and ISO 8859-2"));
                // What follows the UTF-8 decides the path. A byte such as E8 before a plain "a" is
                // no valid sequence, so the whole text stops counting as UTF-8 and the readings
                // compete on score. A table of ASCII forms leaves it valid, and UTF-8 wins
                // whatever the scores.
                ASSERT_TRUE(Same(utf8 + text, candidates, what + " after UTF-8"));
            }
        }
    }
}

// Pieces of the texts a page holds, to be drawn at random.
class Pieces {
  public:
    // The pool is filled in table order, and forms are drawn by index, so a change to the tables
    // also changes the texts that a seed gives.
    explicit Pieces(std::uint32_t seed) : rng_(seed) {
        const CustomTables custom = Custom();
        for (const NamedTable& named : BuiltinTables()) {
            // Stops at entry 10, the last of the ten letters. The custom tables below give all
            // their entries, the further ones included.
            for (std::size_t entry = 1; entry < named.table.size() && entry <= 10; ++entry)
                forms_.push_back(named.table[entry]);
        }
        for (const CodeTable* table : {&custom.table1, &custom.table2}) {
            for (std::size_t entry = 1; entry < table->size(); ++entry)
                forms_.push_back((*table)[entry]);
        }
    }

    // Both ends are included. The standard fixes the numbers of mt19937 but not how a distribution
    // uses them, so the same seed can give other texts with another standard library.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <typename T, std::size_t N>
    const T& Pick(const T (&pool)[N]) {
        // Each entry is equally likely, so a piece is made more frequent by repeating it: the
        // plain space fills three of the eight places in kSpaces.
        return pool[static_cast<std::size_t>(Uniform(0, static_cast<int>(N) - 1))];
    }

    // A text of about `length` bytes; `utf8_only`: no byte from 0x80 up outside valid UTF-8.
    std::string Text(std::size_t length, bool utf8_only) {
        // Whole pieces are added until the length is reached, so a text may run past it by part of
        // its last piece. Length 0 gives an empty text.
        static const char* const kWords[] = {"kuca",    "Cak", "ja", "tail",   "Sto",
                                             "i",       "a",   "x",  "ZAGREB", "datoteka",
                                             "Uporaba", "b",   "ko", "ma"};
        // Many of these are broken on purpose. "<scriptx>" is an ordinary tag because a letter
        // follows "script", and "< p>" is none because of the space. In "<p title=\"a<b\">" the
        // scan from the first "<" stops at the second, so the first is a plain sign and the tag
        // starts at "<b".
        static const char* const kMarkup[] = {"<p>",
                                              "</p>",
                                              "<a href=\"x.htm\">",
                                              "<br/>",
                                              "<!-- {a|b} -->",
                                              "<!--",
                                              "<script>a[i] = b|c; {x:1}</script>",
                                              "<style>p{margin:0}</style>",
                                              "<STYLE>",
                                              "</script>",
                                              "<",
                                              ">",
                                              "< p>",
                                              "<?xml?>",
                                              "<!DOCTYPE html>",
                                              "</",
                                              "<b",
                                              "-->",
                                              "<script type=\"t\">",
                                              "<style",
                                              "<scriptx>",
                                              "<p title=\"a<b\">",
                                              "<img alt=\"Po~etak \x9A\">",
                                              "<a title='ku\xE8" "a' href=x~y>",
                                              "<input value=ab~c disabled>",
                                              "<img ALT = \"{e}er\" / >",
                                              "<a alt=\"x\" title=>",
                                              "<p \"alt\"=\"y\" alt>",
                                              "<!ENTITY a \"x~y\">",
                                              "<!ENTITY % b SYSTEM 'c{d'>",
                                              "<meta content=\"text/html; charset=windows-1250\">",
                                              "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>",
                                              "<meta charset=utf-8>",
                                              "<code>a|b ~/x</code>",
                                              "<PRE class=x>",
                                              "</pre>",
                                              "<tt>",
                                              "<kbd title=\"~a\">",
                                              "\">",
                                              "\"",
                                              "<a title=\"x",
                                              "</stro"};
        // Near pairs on either side of the code rules. As a word of its own, "x_y{" is code
        // because of its "_", so its "{" is no letter. In "_Ure|aj" the leading "_" is passed over
        // as a menu key, so its "|" may still be read as one.
        static const char* const kCode[] = {
            "{color:red}", "a[i]",       "a[i+1]",  "x||y",   "(a|b)",
            "[x|y]",       "{a,b}",      "`ls -a'", "`make`", "%s[%s]",
            "a=b|c",       "x_y{",       "{}",      "[]",     "()",
            "[[CC]YY]",    "C:\\TEMP\\", "~/.rc",   "2^10",   "ured@primjer.hr",
            "{",           "}",          "[",       "]",      "`",
            "'",           "|",          "^",       "~",      "\\",
            "@",           "{\n}",       "[a\nb]",  ";",      ":",
            "=",           "(",          ",",        "~a",     "~s.",
            "\\n",         "\\\"",        "\\u0161",  "C:\\x",  "\\\\srv\\d",
            "http://a/~b", "www.x|y",    "mailto:a@b", "\"_Pomo}\"", "_Ure|aj",
            "&#132;",      "&#xE8;",     "&#230;",   "&#8364;"};
        // "&eacute;" counts as a small letter and "&Eacute;" as a capital, while "&amp;" counts as
        // a sign. "&;" and "&#;" hold no name or number, and the long name runs past the
        // reference's limit of 12 bytes, so none of these three is a reference.
        static const char* const kReferences[] = {
            "&#268;",   "&#269;",   "&Scaron;", "&scaron;",
            "&amp;",    "&eacute;", "&Eacute;", "&#x17E;",
            "&#8222;",  "&;",       "&#;",      "&",
            "&Ccaron;", "&dstrok;", "&Dstrok;", "&averyveryverylongname;",
            "&#",       "&Z"};
        // The ten letters come first, then other characters of two, three and four bytes. These
        // test that a table's one-byte form is not found inside a longer sequence when the whole
        // text is valid UTF-8.
        static const char* const kUtf8[] = {
            "\xC4\x8C",     "\xC4\x8D",     "\xC4\x86",         "\xC4\x87", "\xC4\x90", "\xC4\x91",
            "\xC5\xA0",     "\xC5\xA1",     "\xC5\xBD",         "\xC5\xBE", "\xD0\x9F", "\xD1\x80",
            "\xE6\x97\xA5", "\xE2\x80\x9E", "\xF0\x9F\x98\x80", "\xC3\xA9"};
        static const char* const kSpaces[] = {" ", " ", " ", "\n", "\r\n", "\t", "  ", ". "};
        std::string text;
        while (text.size() < length) {
            // Each bound below is a running total in percent: words take 25, spaces 15, markup 10,
            // code 12, references 8, UTF-8 10, table forms 12, and single high and ASCII bytes 4
            // each. To change one share, move the bounds after it too.
            const int kind = Uniform(0, 99);
            if (kind < 25) {
                std::string word = Pick(kWords);
                // One word in four gets a UTF-8 character at its start, inside it or at its end: a
                // word of four letters has five places, 0 to 4.
                if (Uniform(0, 3) == 0)
                    word.insert(static_cast<std::size_t>(Uniform(0, static_cast<int>(word.size()))),
                                Pick(kUtf8));
                text += word;
            } else if (kind < 40) {
                text += Pick(kSpaces);
            } else if (kind < 50) {
                text += Pick(kMarkup);
            } else if (kind < 62) {
                text += Pick(kCode);
            } else if (kind < 70) {
                text += Pick(kReferences);
            } else if (kind < 80) {
                text += Pick(kUtf8);
            } else if (kind < 92) {
                const std::string& form = forms_[static_cast<std::size_t>(
                    Uniform(0, static_cast<int>(forms_.size()) - 1))];
                // The form is dropped after it was drawn, and ASCII forms are dropped as well. The
                // text does not grow in that round, and the loop simply draws again.
                if (!utf8_only)
                    text += form;
            } else if (kind < 96) {
                if (!utf8_only)
                    text += static_cast<char>(Uniform(0x80, 0xFF));
            } else {
                // Starts at 0x01, so no zero byte is drawn. Control characters, quotation marks
                // and a lone "<" do come up.
                text += static_cast<char>(Uniform(0x01, 0x7F));
            }
        }
        return text;
    }

  private:
    std::mt19937 rng_;
    std::vector<std::string> forms_;
};

// Seeded random texts of every kind of piece, some all valid UTF-8, of lengths from a few
// bytes to a few thousand.
TEST(DetectDifferential, SeededRandomTexts) {
    Pieces pieces(1250);
    const std::vector<DetectionCandidate> builtin = Builtin();
    const std::vector<DetectionCandidate> with_custom = WithCustom();
    for (int n = 0; n < 1500; ++n) {
        const bool utf8_only = n % 4 == 0;
        // The length comes from the same generator as the text, so adding a draw anywhere in the
        // loop changes the texts that follow. Every tenth text is long: 150 of the 1500.
        const std::size_t length = static_cast<std::size_t>(n % 10 == 0 ? pieces.Uniform(500, 6000)
                                                                        : pieces.Uniform(0, 400));
        const std::string text = pieces.Text(length, utf8_only);
        const std::string what = "random text " + std::to_string(n);
        ASSERT_TRUE(Same(text, builtin, what));
        ASSERT_TRUE(Same(text, with_custom, what + ", custom tables"));
    }
}

// Random texts mostly of one table's letters in running words, so that readings win, tie and
// are mixed, with markup and code among them.
TEST(DetectDifferential, SeededRandomPages) {
    Pieces pieces(852);
    const CustomTables custom = Custom();
    const std::string tail = Fixture("tail.txt");
    std::vector<std::string> tables = NewSelectorNames();
    tables.push_back(custom.name1);
    tables.push_back(custom.name2);
    // A generator apart from that of the pieces picks the tables, the cuts and the places, but
    // each length asked of pieces.Text comes from it too.
    std::mt19937 rng(8859);
    const std::vector<DetectionCandidate> with_custom = WithCustom();
    for (int n = 0; n < 300; ++n) {
        const std::string& table = tables[rng() % tables.size()];
        const std::string& other = tables[rng() % tables.size()];
        // Counts UTF-8 bytes, not letters, so the cut may begin or end in the middle of a two-byte
        // letter.
        const std::size_t from = rng() % tail.size();
        std::string text = Encode(tail.substr(from, rng() % 800), table, custom);
        for (std::size_t k = rng() % 6; k > 0; --k) {
            // Up to five insertions. The added 1 lets a piece go at the very end, and any other
            // place may split a form that was just encoded.
            const std::size_t at = rng() % (text.size() + 1);
            text.insert(at, pieces.Text(rng() % 60, false));
        }
        // One page in three gets up to 200 bytes of the fixture in a second table, which may by
        // chance be the same one.
        if (rng() % 3 == 0)
            text += Encode(tail.substr(rng() % tail.size(), 200), other, custom);
        const std::string what = "page " + std::to_string(n) + " in " + table;
        ASSERT_TRUE(Same(text, Builtin(), what));
        ASSERT_TRUE(Same(text, with_custom, what + ", custom tables"));
    }
}

// Every cut from 0 to 300 bytes of a few texts: the text ends anywhere, inside a form, a
// reference, a UTF-8 sequence, a tag, a comment or a script.
TEST(DetectDifferential, EveryCut) {
    const CustomTables custom = Custom();
    const std::string tail = Fixture("tail.txt");
    Pieces pieces(300);
    // kHead is 144 bytes long, so in the two texts that start with it the cuts up to 144 end in
    // the tags, style or script, and the later ones in the letters after them.
    const std::string texts[] = {
        tail,
        Encode(tail, names::kCroscii),
        Encode(tail, names::kSymbolicHtml),
        Encode(tail, names::kUnicodeUtf8),
        Encode(tail, names::kDos852),
        kHead + Encode(tail, "Oznake", custom) + kFoot,
        kHead + Encode(tail, "TeX", custom) + kFoot,
        pieces.Text(300, false),
        pieces.Text(300, true),
    };
    const std::vector<DetectionCandidate> with_custom = WithCustom();
    for (std::size_t t = 0; t < std::size(texts); ++t) {
        // Cut 0 is the empty text: all readings find no letters, and the confidence of 100 is
        // lowered because there are fewer than two. The second bound includes the whole of a text
        // shorter than 300 bytes.
        for (std::size_t cut = 0; cut <= 300 && cut <= texts[t].size(); ++cut) {
            const std::string text = texts[t].substr(0, cut);
            const std::string what = "text " + std::to_string(t) + " cut at " + std::to_string(cut);
            ASSERT_TRUE(Same(text, Builtin(), what));
            ASSERT_TRUE(Same(text, with_custom, what + ", custom tables"));
        }
    }
}

// Texts that end inside a form, a reference, a sequence or a tag, after letters that wait for
// what follows them.
TEST(DetectDifferential, TextsThatEndInsideAFormOrATag) {
    // A letter is scored by what follows it, and at the end of the text the reference takes the
    // best of the three contexts. "<p class=" is dropped as a tag cut short, while "a<" has
    // nothing after its "<", which stays a sign.
    const std::string endings[] = {"&Scar",     "&#26",     "&",
                                   "\xC4",      "\xE6\x97", "<p class=",
                                   "<",         "<!-- x",   "<script>x = a[i",
                                   "<style>p{", "\\v{",     "a<",
                                   "\xC8",      "[",        "`ls",
                                   " ",         "\r",       "Z",
                                   "&#268",     "\x9E"};
    // "ku\x9A" and "a " are one string, split because the "a" would otherwise be read as a digit
    // of the escape. "Ma\xC8" before the ending "\xC8" gives the custom table's two-byte form in
    // place of its one-byte form.
    const std::string starts[] = {"",
                                  "ku\xE8",
                                  "ku\x9A"
                                  "a ",
                                  "Ku~a ",
                                  "ku&#269;",
                                  "ku\xC4\x8D",
                                  "ku\\v{c}",
                                  "Ma\xC8"};
    for (const std::string& start : starts) {
        for (const std::string& ending : endings) {
            // The message names only the ending. The start can be seen in the hex of the text that
            // Same prints.
            ASSERT_TRUE(Same(start + ending, Builtin(), "ending " + Hex(ending)));
            ASSERT_TRUE(Same(start + ending, WithCustom(), "ending " + Hex(ending) + ", custom"));
        }
    }
}

}  // namespace
}  // namespace velmora
