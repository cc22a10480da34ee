// vlm with "Pravi UTF-8": the one command that moves a site to UTF-8 and back, with files
// prepared ahead, and a file left as it was with its message on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// A Windows-1250 page with its declaration, the ten letters, „ “ and €.
const std::string kPage1250 =
    "<html><head><meta charset=windows-1250></head>\r\n"
    "<body>\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E \x84"
    "da\x93 \x80</body></html>\r\n";
const std::string kPageUtf8 =
    "<html><head><meta charset=UTF-8></head>\r\n"
    "<body>\xC4\x8C\xC4\x8D\xC4\x86\xC4\x87\xC4\x90\xC4\x91\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE "
    "\xE2\x80\x9E"
    "da\xE2\x80\x9C \xE2\x82\xAC</body></html>\r\n";

TEST(VlmPraviUtf8, TheSiteGoesToUtf8AndBackInOneCommandEach) {
    for (const char* ahead : {"0", "2"}) {
        SCOPED_TRACE(std::string("--ahead ") + ahead);
        TempTree tree;
        tree.Write("site/index.htm", kPage1250);
        tree.Write("site/o/nama.html", kPage1250);
        tree.Write("site/o/slika.png", "\x89PNG\x8A");

        const VlmOutput forth = RunVlm({"-C", "site", "-R", "-m", "*.htm;*.html", "-f", "cp1250",
                                        "-t", "pravi-utf8", "--ahead", ahead},
                                       tree.root());
        EXPECT_EQ(forth.exit_code, 0) << forth.Describe();
        EXPECT_EQ(forth.err, "");
        ASSERT_GE(forth.Rows().size(), 4u);
        EXPECT_EQ(forth.Rows()[1], "Windows CP-1250 => Pravi UTF-8");
        EXPECT_EQ(forth.Rows()[2], "Pronadji: charset=windows-1250");
        EXPECT_EQ(forth.Rows()[3], "Zamijeni: charset=UTF-8");
        EXPECT_EQ(tree.Read("site/index.htm"), kPageUtf8);
        EXPECT_EQ(tree.Read("site/o/nama.html"), kPageUtf8);
        EXPECT_EQ(tree.Read("site/o/slika.png"), "\x89PNG\x8A");

        const VlmOutput back = RunVlm(
            {"-C", "site", "-R", "-m", "*.htm;*.html", "-f", "pravi", "-t", "cp1250"}, tree.root());
        EXPECT_EQ(back.exit_code, 0) << back.Describe();
        EXPECT_EQ(tree.Read("site/index.htm"), kPage1250);
        EXPECT_EQ(tree.Read("site/o/nama.html"), kPage1250);
    }
}

TEST(VlmPraviUtf8, AFileTheCodePageCannotHoldStaysWithItsMessageAndTheRunGoesOn) {
    TempTree tree;
    tree.Write("a.txt", "cijena: 5 \xE2\x82\xAC\n");
    tree.Write("b.txt", "\xC5\xA0uma\n");

    const VlmOutput result =
        RunVlm({"-m", "*.txt", "-f", "pravi-utf8", "-t", "latin2", "--no-search"}, tree.root());

    EXPECT_EQ(result.exit_code, 1) << result.Describe();
    EXPECT_EQ(tree.Read("a.txt"), "cijena: 5 \xE2\x82\xAC\n");
    // The message's path is the one the text begins with, named once.
    EXPECT_EQ(result.err,
              "vlm: a.txt: Kodna stranica ISO 8859-2 nema znak U+20AC (redak 1, stupac 11, bajt 10 "
              "brojeći od 0). Datoteka nije promijenjena.\n");
    EXPECT_EQ(tree.Read("b.txt"), "\xA9uma\n");
}

}  // namespace
}  // namespace velmora::cli_test
