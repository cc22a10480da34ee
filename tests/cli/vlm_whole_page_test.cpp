// vlm --whole-page: a Windows-1250 site to ISO 8859-2 and back with every character of its pages,
// the check run of the ten-letter job naming the pages it would leave misread, and the option
// refused beside a table that is not a code page.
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

// „Cijena“ – 5 € © and the letters Š ž, in Windows-1250.
const std::string kPage1250 =
    "<html><head><meta charset=windows-1250></head>\r\n"
    "<body>\x84"
    "Cijena\x93 \x96 5 \x80 \xA9 \x8A\x9E</body></html>\r\n";
// The page after the run. The two letters keep one byte each under new codes: 0x8A becomes 0xA9
// and 0x9E becomes 0xBE. The five characters ISO 8859-2 lacks become decimal references, so U+201E
// is written as &#8222;. Byte 0xA9 stands on both sides for different characters: it is © in the
// source, here &#169;, and Š in the result.
const std::string kPageIso =
    "<html><head><meta charset=ISO-8859-2></head>\r\n"
    "<body>&#8222;Cijena&#8220; &#8211; 5 &#8364; &#169; \xA9\xBE</body></html>\r\n";

TEST(VlmWholePage, TheSiteGoesToIso88592AndBackWithEveryCharacter) {
    // Both values must give the same files, messages and exit codes. Each round gets a new tree,
    // because the first run rewrites the pages in place.
    for (const char* ahead : {"0", "2"}) {
        SCOPED_TRACE(std::string("--ahead ") + ahead);
        TempTree tree;
        tree.Write("site/index.htm", kPage1250);
        tree.Write("site/o/nama.html", kPage1250);
        // A text file has no character references to fall back on, so its euro sign cannot be
        // carried over as in the two pages.
        tree.Write("site/o/cijene.txt", "5 \x80\n");

        // With no -f or -t the run takes the default direction, Windows-1250 to ISO 8859-2.
        const VlmOutput there = RunVlm(
            {"-C", "site", "-R", "-m", "*.htm;*.html;*.txt", "--whole-page", "--ahead", ahead},
            tree.root());
        EXPECT_EQ(there.exit_code, 1) << there.Describe();  // the text file's message
        EXPECT_EQ(tree.Read("site/index.htm"), kPageIso);
        EXPECT_EQ(tree.Read("site/o/nama.html"), kPageIso);
        EXPECT_EQ(tree.Read("site/o/cijene.txt"), "5 \x80\n");
        // Compared in full, so the two pages must not add a message of their own. The euro sign
        // follows "5 ", which makes it column 3 counted from 1 and byte 2 counted from 0.
        EXPECT_EQ(there.err,
                  "vlm: site/o/cijene.txt: Kodna stranica ISO 8859-2 nema znak U+20AC (redak 1, "
                  "stupac 3, bajt 2 brojeći od 0). Datoteka nije promijenjena.\n");

        // The mask leaves out *.txt this time: cijene.txt was never converted, so its bytes are
        // still Windows-1250 and must not be read as latin2.
        const VlmOutput back = RunVlm({"-C", "site", "-R", "-m", "*.htm;*.html", "-f", "latin2",
                                       "-t", "cp1250", "--whole-page", "--ahead", ahead},
                                      tree.root());
        EXPECT_EQ(back.exit_code, 0) << back.Describe();
        // Equality with the first text shows that the references turned back into single bytes and
        // that the charset name was restored too.
        EXPECT_EQ(tree.Read("site/index.htm"), kPage1250);
        EXPECT_EQ(tree.Read("site/o/nama.html"), kPage1250);
    }
}

TEST(VlmWholePage, TheCheckRunOfTheTenLetterJobNamesThePagesItWouldLeaveMisread) {
    TempTree tree;
    tree.Write("a.htm", kPage1250);
    // Its one letter outside ASCII has a place in both tables, so this page gets a size row but no
    // row about misread characters. It is 35 bytes long and loses 2 with the shorter charset name,
    // which gives the 33 expected below.
    tree.Write("b.htm",
               "<meta charset=windows-1250>\r\n\x8A"
               "uma\r\n");
    const VlmOutput check = RunVlm({"-n"}, tree.root());
    EXPECT_EQ(check.exit_code, 0) << check.Describe();
    const std::vector<std::string> rows = check.Rows();
    const std::vector<std::string> expected{
        "",
        "Windows CP-1250 => ISO 8859-2",
        "Pronadji: charset=windows-1250",
        "Zamijeni: charset=ISO-8859-2",
        "------------------------------------",
        // charset=ISO-8859-2 is two bytes shorter than charset=windows-1250.
        tree.Path("a.htm") + " - " + std::to_string(kPage1250.size() - 2) +
            " Byte - provjera: slova 2, tekstova 1",
        tree.Path("a.htm") +
            " - provjera: znakova koji bi u tablici ISO 8859-2 postali drugi znak ili nijedan: 5 "
            "(prvi U+201E, redak 2, stupac 7, bajt 54 brojeći od 0)",
        tree.Path("b.htm") + " - 33 Byte - provjera: slova 1, tekstova 1",
        "Datoteka sa znakovima koji bi u novoj tablici postali drugi znak ili nijedan: 1 "
        "(cijela stranica ih čuva)",
        "------------------------------------",
        rows.size() > 10 ? rows[10] : std::string(),
        "------------------------------------",
        "PROVJERA: ništa nije zapisano",
        "",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);

    // With --whole-page nothing would be misread.
    const VlmOutput whole = RunVlm({"-n", "--whole-page"}, tree.root());
    EXPECT_EQ(whole.exit_code, 0) << whole.Describe();
    EXPECT_EQ(whole.out.find("drugi znak ili nijedan"), std::string::npos) << whole.out;
    // The letter count rises from 2 to 7, since the five characters written as references now
    // count as well.
    EXPECT_NE(whole.out.find(tree.Path("a.htm") + " - " + std::to_string(kPageIso.size()) +
                             " Byte - provjera: slova 7, tekstova 1"),
              std::string::npos)
        << whole.out;
}

TEST(VlmWholePage, RefusedBesideATableThatIsNotACodePage) {
    TempTree tree;
    tree.Write("a.htm", kPage1250);
    // The other side stays at its default in each call, so one table that is not a code page is
    // enough for the refusal, whether it is given with -f or with -t.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--whole-page", "-t", "utf8"},
                                               {"--whole-page", "-f", "croscii"},
                                               {"--whole-page", "-t", "pravi-utf8"}}) {
        const VlmOutput result = RunVlm(args, tree.root());
        EXPECT_EQ(result.exit_code, 2) << result.Describe();
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // and leaves open what follows the message.
        EXPECT_EQ(result.err.rfind(
                      "vlm: --whole-page ide samo uz dvije kodne stranice (cp1250, iso-8859-2, "
                      "cp852); uz pravi-utf8 stranica se ionako mijenja cijela",
                      0),
                  0u)
            << result.err;
    }
    // Checked once after the three refusals: none of them may have touched the page.
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
    EXPECT_FALSE(RunVlm({"--detect", "--whole-page"}, tree.root()).exit_code == 0);
}

}  // namespace
}  // namespace velmora::cli_test
