// The form of vlm's messages: the path as the user named it, the lines of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/message_form.h"

namespace velmora::cli {
namespace {

struct NamedCase {
    const char* what;
    std::string start_folder;  // the -C folder as given, "" without -C
    std::string given;         // a NAME
    std::string expected;
};

TEST(NamedFromTest, JoinsTheStartFolderAsGivenExceptBeforeAnAbsoluteName) {
    const std::vector<NamedCase> cases{
        {"bare name, no -C", "", "a.htm", "a.htm"},
        {"bare name under -C", "site", "a.htm", "site/a.htm"},
        {"-C with its own slash", "site/", "a.htm", "site/a.htm"},
        {"-C to the root", "/", "a.htm", "/a.htm"},
        {"relative path as given", "", "./arhiva/../b.htm", "./arhiva/../b.htm"},
        {"relative path under -C", "../web", "arhiva/b.htm", "../web/arhiva/b.htm"},
        {"absolute path under -C", "site", "/srv/c.htm", "/srv/c.htm"},
    };
    for (const NamedCase& c : cases)
        EXPECT_EQ(NamedFrom(c.start_folder, c.given), c.expected) << c.what;
}

struct AsNamedCase {
    const char* what;
    PathNaming naming;
    std::string path;
    std::string expected;
};

TEST(PathAsNamedTest, NamesEachPathOfTheRunAsTheUserNamedIt) {
    const PathNaming current{"/home/ana/web", "", {}};
    const PathNaming under_c{"/home/ana/web", "web", {{"a.htm", "web/a.htm"}}};
    // A file named by a path through a link: the real folder, the name as typed.
    const PathNaming by_path{"/srv/real", "./veza", {{"b.htm", "./veza/b.htm"}}};
    const std::vector<AsNamedCase> cases{
        {"file of the current folder", current, "/home/ana/web/a.htm", "a.htm"},
        {"file of a subfolder", current, "/home/ana/web/B/D/d.htm", "B/D/d.htm"},
        {"the current folder itself", current, "/home/ana/web", "."},
        {"a temporary file beside a page", current, "/home/ana/web/.a.htm.vlm-0123456789ab",
         ".a.htm.vlm-0123456789ab"},
        {"a name only begun by the folder's", current, "/home/ana/webstranice/a.htm",
         "/home/ana/webstranice/a.htm"},
        {"outside the folder", current, "/tmp/x.htm", "/tmp/x.htm"},
        {"bare name under -C", under_c, "/home/ana/web/a.htm", "web/a.htm"},
        {"that name in a subfolder under -R", under_c, "/home/ana/web/B/a.htm", "web/B/a.htm"},
        {"the -C folder itself", under_c, "/home/ana/web", "web"},
        {"file named by path", by_path, "/srv/real/b.htm", "./veza/b.htm"},
        {"its folder", by_path, "/srv/real", "./veza"},
        {"another file there", by_path, "/srv/real/.b.htm.vlm-0123456789ab",
         "./veza/.b.htm.vlm-0123456789ab"},
        {"the root folder's files", {"/", "/", {}}, "/a.htm", "/a.htm"},
    };
    for (const AsNamedCase& c : cases)
        EXPECT_EQ(PathAsNamed(c.naming, c.path), c.expected) << c.what;
}

struct LinesCase {
    const char* what;
    std::string path;  // as shown
    std::string text;  // LF line ends
    std::string expected;
};

TEST(MessageLinesTest, OneUnitPerMessageWithItsFurtherLinesIndented) {
    const std::vector<LinesCase> cases{
        {"with a path", "a.htm", "Datoteka ne postoji", "vlm: a.htm: Datoteka ne postoji\n"},
        {"without a path", "", "Disk je pun", "vlm: Disk je pun\n"},
        {"a text ending with its line end", "a.htm", "Tekst\n", "vlm: a.htm: Tekst\n"},
        {"a box's text over lines, spaced by empty ones", "b.htm",
         "Datoteka \n\n/x/b.htm se nalazi na read-only mediju!\n\n",
         "vlm: b.htm: Datoteka \n  /x/b.htm se nalazi na read-only mediju!\n"},
        {"three lines", "", "jedan\ndva\ntri", "vlm: jedan\n  dva\n  tri\n"},
        {"an escaped path as it is", "ne\\x0Ama.htm", "Datoteka ne postoji",
         "vlm: ne\\x0Ama.htm: Datoteka ne postoji\n"},
        {"nothing but the path", "a.htm", "\n", "vlm: a.htm\n"},
    };
    for (const LinesCase& c : cases)
        EXPECT_EQ(MessageLines(c.path, c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace velmora::cli
