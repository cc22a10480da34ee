// The declarations of a text's encoding in every form, their moving, and what a folder's server
// settings say of the pages' encoding.
#include "text/declarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "tables/code_table.h"
#include "text/server_charset.h"

namespace velmora {
namespace {

// ---- Moving every declaration to UTF-8 ----

struct MoveCase {
    // The type ends in count, so a braced case gives label, text, moved and count in that order; a
    // new case needs a label that no other case of its suite has.
    const char* label;
    std::string text;
    // Written out in full, so that a change to any other byte shows as well; the same as text in
    // the cases whose count is 0.
    std::string moved;  // the text with its declarations naming UTF-8
    // Declarations rewritten, not declarations present: the case with charset=utf8 and
    // charset="utf-8" holds two and expects 0, while one XML declaration and one meta element,
    // both ISO-8859-2, give 2.
    long long count;
};

// Empty, as it only carries the parameter type; googletest needs the class to tie the test body to
// its list of cases.
class MoveDeclarationsTest : public ::testing::TestWithParam<MoveCase> {};

// Checks three things for each case: the number returned, the whole text afterwards, and that a
// second call on the result finds nothing left to do.
TEST_P(MoveDeclarationsTest, EveryFormNamesTheNewEncodingAndNothingElseMoves) {
    const MoveCase& c = GetParam();
    // MoveDeclarations rewrites its argument in place and the parameter is const, so each run
    // works on a copy.
    std::string text = c.text;
    EXPECT_EQ(MoveDeclarations(text, "UTF-8"), c.count);
    EXPECT_EQ(text, c.moved);
    // A second pass changes nothing.
    std::string again = text;
    // Holds because a declaration that already names the target is neither rewritten nor counted;
    // without that, moving a text twice would report changes it did not make.
    EXPECT_EQ(MoveDeclarations(again, "UTF-8"), 0);
    EXPECT_EQ(again, text);
}

// The cases come in opposing pairs that mark the limits. An XML declaration still counts after a
// byte order mark and white space, but not after an element; charset is moved in a meta element,
// but not in script, link, metadata or plain text; @charset counts at the start, not on the second
// line. A tag cut off by the end of the text is still moved.
INSTANTIATE_TEST_SUITE_P(
    Forms, MoveDeclarationsTest,
    ::testing::Values(
        MoveCase{"meta charset quoted", "<head><meta charset=\"windows-1250\"></head>",
                 "<head><meta charset=\"UTF-8\"></head>", 1},
        MoveCase{"meta charset bare", "<META CHARSET=iso-8859-2>", "<META CHARSET=UTF-8>", 1},
        MoveCase{"http-equiv content",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", 1},
        MoveCase{"content without space",
                 "<meta content='text/html;charset=ISO-8859-2' http-equiv='content-type' />",
                 "<meta content='text/html;charset=UTF-8' http-equiv='content-type' />", 1},
        MoveCase{"spaces around equals", "<meta charset = 'cp1250'>", "<meta charset = 'UTF-8'>",
                 1},
        MoveCase{"xml declaration", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<html>",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html>", 1},
        MoveCase{"xml after white space and a mark",
                 "\xEF\xBB\xBF \r\n<?xml version='1.0' encoding='iso-8859-2' ?><a/>",
                 "\xEF\xBB\xBF \r\n<?xml version='1.0' encoding='UTF-8' ?><a/>", 1},
        MoveCase{"xml and meta both",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<html><head><meta "
                 "http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\" /></head>",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><meta "
                 "http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>",
                 2},
        MoveCase{"style sheet", "@charset \"windows-1250\";\nbody { color: red }",
                 "@charset \"UTF-8\";\nbody { color: red }", 1},
        MoveCase{"style sheet single quotes", "@charset 'IBM852';", "@charset 'UTF-8';", 1},
        MoveCase{"two meta elements, one lying",
                 "<meta charset=\"iso-8859-2\"><meta http-equiv=\"Content-Type\" "
                 "content=\"text/html; charset=windows-1250\">",
                 "<meta charset=\"UTF-8\"><meta http-equiv=\"Content-Type\" "
                 "content=\"text/html; charset=UTF-8\">",
                 2},
        MoveCase{"already utf8 in any spelling", "<meta charset=utf8><meta charset=\"utf-8\">",
                 "<meta charset=utf8><meta charset=\"utf-8\">", 0},
        MoveCase{"script charset stays",
                 "<script src=\"a.js\" charset=\"windows-1250\"></script>"
                 "<link rel=stylesheet href=a.css charset=windows-1250>",
                 "<script src=\"a.js\" charset=\"windows-1250\"></script>"
                 "<link rel=stylesheet href=a.css charset=windows-1250>",
                 0},
        MoveCase{"text outside tags stays", "<p>charset=windows-1250</p>",
                 "<p>charset=windows-1250</p>", 0},
        MoveCase{"metadata element is no meta", "<metadata charset=cp1250>",
                 "<metadata charset=cp1250>", 0},
        MoveCase{"xml further on is no declaration", "<a/>\n<?xml version=\"1.0\" encoding=\"x\"?>",
                 "<a/>\n<?xml version=\"1.0\" encoding=\"x\"?>", 0},
        MoveCase{"xml stylesheet is no declaration",
                 "<?xml-stylesheet type=\"text/xsl\" encoding=\"x\"?>",
                 "<?xml-stylesheet type=\"text/xsl\" encoding=\"x\"?>", 0},
        MoveCase{"at charset further on stays", "a{}\n@charset \"windows-1250\";",
                 "a{}\n@charset \"windows-1250\";", 0},
        MoveCase{"unclosed meta", "<meta charset=windows-1250", "<meta charset=UTF-8", 1},
        MoveCase{"empty value stays", "<meta charset=\"\">", "<meta charset=\"\">", 0},
        MoveCase{"empty text", "", "", 0}),
    velmora::testing::ByLabel{});

// The third argument tells whether the string is the beginning of its text. With false, the XML
// declaration stays although it stands at offset 0, and only the meta element is moved, hence 1;
// the calls with two arguments move both forms.
TEST(MoveDeclarations, ALaterPieceMovesItsMetaElementsOnly) {
    std::string piece = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><meta charset=cp1250>";
    EXPECT_EQ(MoveDeclarations(piece, "ISO-8859-2", false), 1);
    EXPECT_EQ(piece, "<?xml version=\"1.0\" encoding=\"windows-1250\"?><meta charset=ISO-8859-2>");
}

// Declarations come back in the order they stand in the text, each with its form, its name as
// spelled there and the place of that name.
TEST(FindDeclarations, NamesEachFormAndPlace) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?><meta charset=\"ISO-8859-2\">";
    const std::vector<EncodingDeclaration> found = FindDeclarations(text);
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].form, DeclarationForm::kXml);
    EXPECT_EQ(found[0].name, "windows-1250");
    // The offset is that of the name's first byte, past the opening quote. Here 30 bytes come
    // before it, so the name takes bytes 30 to 41, and a rewrite can replace just those 12.
    EXPECT_EQ(text.substr(found[0].offset, 12), "windows-1250");
    EXPECT_EQ(found[1].form, DeclarationForm::kMeta);
    EXPECT_EQ(found[1].name, "ISO-8859-2");
    EXPECT_EQ(FindDeclarations("@charset \"cp852\";")[0].form, DeclarationForm::kStyleSheet);
}

// Letter case, hyphens and underscores do not tell names apart, and aliases such as latin2 count
// as the encoding they stand for. The last pair guards against a match on the common beginning of
// two names.
TEST(SameEncoding, SpellingsAndOtherNamesOfOneEncoding) {
    EXPECT_TRUE(SameEncoding("utf8", "UTF-8"));
    EXPECT_TRUE(SameEncoding("cp1250", "Windows-1250"));
    EXPECT_TRUE(SameEncoding("latin2", "ISO_8859-2"));
    EXPECT_TRUE(SameEncoding("IBM852", "cp852"));
    EXPECT_FALSE(SameEncoding("windows-1250", "ISO-8859-2"));
    EXPECT_FALSE(SameEncoding("utf-16", "utf-8"));
}

TEST(DeclaredNameOf, TheHeadersNameAndDos852s) {
    // For built-in tables only: the lookup is given no custom tables, and its result is
    // dereferenced at once.
    const auto name = [](std::string_view table) {
        return DeclaredNameOf(table, *FindCodeTable(table, {}));
    };
    // The comparison is exact, letter case included, so the two UTF-8 tables differ here: one
    // declares UTF-8, the other utf-8.
    EXPECT_EQ(name(table_names::kRealUtf8), "UTF-8");
    EXPECT_EQ(name(table_names::kWindows1250), "windows-1250");
    EXPECT_EQ(name(table_names::kIso88592), "ISO-8859-2");
    EXPECT_EQ(name(table_names::kUnicodeUtf8), "utf-8");
    EXPECT_EQ(name(table_names::kDos852), "IBM852");
    EXPECT_EQ(name(table_names::kCcdsz), std::nullopt);
    // A custom table's name comes from its first entry, ahead of the letters: what follows
    // charset= up to the semicolon, so "charset=koi8-r;" gives koi8-r.
    EXPECT_EQ(DeclaredNameOf("Moj set", CodeTable{"charset=koi8-r;", "a"}), "koi8-r");
    EXPECT_EQ(DeclaredNameOf("Moj set", CodeTable{"", "a"}), std::nullopt);
}

struct ClaimCase {
    const char* label;
    std::string text;
    // True needs both a declaration of UTF-8 and bytes that do not decode as UTF-8; either one
    // alone gives false.
    bool false_claim;
};

class ClaimsUtf8FalselyTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimsUtf8FalselyTest, AUtf8DeclarationOverBytesThatAreNotUtf8) {
    EXPECT_EQ(ClaimsUtf8Falsely(GetParam().text), GetParam().false_claim);
}

// A lone A9 is a continuation byte with no lead byte, so it breaks UTF-8, while C2 A9 is a whole
// character. C4 as the last byte opens a sequence of two that never ends, which counts as broken
// too. Numeric references are plain ASCII and prove nothing. When adding cases, note that a C++
// hex escape swallows any hex digits right after it.
INSTANTIATE_TEST_SUITE_P(
    Pages, ClaimsUtf8FalselyTest,
    ::testing::Values(
        ClaimCase{"windows-1250 signs under utf-8",
                  "<meta charset=utf-8><p>&#269; \xA9 2004 \x84x\x93</p>", true},
        ClaimCase{"real utf8 under utf-8", "<meta charset=utf-8><p>\xC4\x8D \xC2\xA9</p>", false},
        ClaimCase{"references only", "<meta charset=utf-8><p>&#269;</p>", false},
        ClaimCase{"high bytes under windows-1250", "<meta charset=windows-1250><p>\xA9</p>", false},
        ClaimCase{"no declaration", "<p>\xA9</p>", false},
        ClaimCase{"cut sequence at the end", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xC4",
                  true}),
    velmora::testing::ByLabel{});

// ---- The server's settings ----

struct ServerCase {
    const char* label;
    std::string settings;
    // In the order of the settings, with the directive spelled as in the file and lines counted
    // from 1.
    std::vector<ServerCharset> found;
};

class ServerCharsetsTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerCharsetsTest, TheDirectivesThatNameACharset) {
    const std::vector<ServerCharset> found = ServerCharsets(GetParam().settings);
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(found.size(), GetParam().found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].directive, GetParam().found[i].directive) << i;
        EXPECT_EQ(found[i].name, GetParam().found[i].name) << i;
        EXPECT_EQ(found[i].line, GetParam().found[i].line) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ServerCharsetsTest,
    ::testing::Values(
        ServerCase{"default charset",
                   "AddDefaultCharset windows-1250\n",
                   {{"AddDefaultCharset", "windows-1250", 1}}},
        ServerCase{"any letter case and crlf",
                   "# stranice\r\nOptions -Indexes\r\nadddefaultcharset ISO-8859-2\r\n",
                   {{"adddefaultcharset", "ISO-8859-2", 3}}},
        ServerCase{"default on and off",
                   "AddDefaultCharset On\nAddDefaultCharset Off\n",
                   {{"AddDefaultCharset", "ISO-8859-1", 1}}},
        ServerCase{"charset by extension",
                   "  AddCharset windows-1250 .htm .html\n",
                   {{"AddCharset", "windows-1250", 1}}},
        ServerCase{"type with charset",
                   "AddType 'text/html; charset=windows-1250' .html\n"
                   "Header set Content-Type \"text/html; charset=ISO-8859-2\"\n"
                   "ForceType text/plain;charset=IBM852\n",
                   {{"AddType", "windows-1250", 1},
                    {"Header", "ISO-8859-2", 2},
                    {"ForceType", "IBM852", 3}}},
        ServerCase{"continued line",
                   "AddCharset \\\n  windows-1250 .htm\n",
                   {{"AddCharset", "windows-1250", 1}}},
        ServerCase{"comments and others",
                   "#AddDefaultCharset windows-1250\nAddType text/html .x\n"
                   "Header set X-Frame-Options DENY\n",
                   {}},
        ServerCase{
            "no end of line", "AddDefaultCharset UTF-8", {{"AddDefaultCharset", "UTF-8", 1}}},
        ServerCase{"empty", "", {}}),
    velmora::testing::ByLabel{});

}  // namespace
}  // namespace velmora
