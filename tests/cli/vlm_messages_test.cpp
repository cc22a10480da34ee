// vlm's messages on standard error: "vlm: PATH: text", the path as the user named the file or
// folder (the -C folder and the name, the NAME path as given), shown as the rows show paths;
// "vlm: text" for a message about no path; each further line of a text indented.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ordinary_user.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::kNobody;
using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;

const std::string kOld = "\x8A\x9A\x8E\x9E\r\n";
// A character that ISO 8859-2 lacks, in a file that is no HTML page: kept with a message.
const std::string kEuro = "cijena: 5 \xE2\x82\xAC\n";
const std::string kEuroRefusal =
    "Kodna stranica ISO 8859-2 nema znak U+20AC (redak 1, stupac 11, bajt 10 brojeći od 0). "
    "Datoteka nije promijenjena.";

struct MessageCase {
    const char* name;
    std::vector<std::string> args;  // {root} in an argument stands for the tree's root
    std::function<std::string(const TempTree&)> err;
    int exit_code = 1;
    std::optional<std::string> input{};  // standard input's bytes
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

// site holds a page, a text with the euro sign, a subfolder sub with a pipe named like a page
// of site (its name holds a control byte).
class VlmMessages : public ::testing::TestWithParam<MessageCase> {
  protected:
    void SetUp() override {
        tree_.Write("site/a.htm", kOld);
        tree_.Write("site/p\x01.htm", kOld);
        tree_.Write("site/e.txt", kEuro);
        tree_.MakeFolder("site/sub");
        ASSERT_EQ(::mkfifo(tree_.Path("site/sub/p\x01.htm").c_str(), 0644), 0);
    }
    TempTree tree_;
};

TEST_P(VlmMessages, EachMessageNamesItsPathAsTheUserNamedIt) {
    const MessageCase& c = GetParam();
    VlmLaunch launch;
    for (std::string arg : c.args) {
        if (const std::size_t at = arg.find("{root}"); at != std::string::npos)
            arg.replace(at, 6, tree_.root());
        launch.args.push_back(arg);
    }
    launch.cwd = tree_.root();
    if (c.input) {
        tree_.Write("ulaz", *c.input);
        launch.input_file = tree_.Path("ulaz");
    }
    const VlmOutput result = RunVlm(launch);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.Describe();
    EXPECT_EQ(result.err, c.err(tree_));
}

std::string NotFound(const std::string& named, const std::string& path) {
    return "vlm: " + named + ": Datoteka " + path + " ne postoji\n";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VlmMessages,
    ::testing::Values(
        MessageCase{
            "BareNameUnderC",
            {"-C", "site", "nema.htm"},
            [](const TempTree& t) { return NotFound("site/nema.htm", t.Path("site/nema.htm")); }},
        MessageCase{"RelativeNamePathAsGiven",
                    {"./site/../site/nema.htm"},
                    [](const TempTree& t) {
                        return NotFound("./site/../site/nema.htm", t.Path("site/nema.htm"));
                    }},
        MessageCase{"RelativeNamePathUnderC",
                    {"-C", "site", "sub/nema.htm"},
                    [](const TempTree& t) {
                        return NotFound("site/sub/nema.htm", t.Path("site/sub/nema.htm"));
                    }},
        MessageCase{"AbsolutePath",
                    {"{root}/site/nema.htm"},
                    [](const TempTree& t) {
                        return NotFound(t.Path("site/nema.htm"), t.Path("site/nema.htm"));
                    }},
        // The subfolder's file under -R: the -C folder, the subfolder, the name, its control
        // byte escaped as in the rows.
        MessageCase{"ControlByteInASubfolderUnderR",
                    {"-C", "site", "-R", "p\x01.htm"},
                    [](const TempTree& t) {
                        return "vlm: site/sub/p\\x01.htm: Nije obična datoteka (utičnica, cijev "
                               "ili uređaj) pa je preskočena: " +
                               t.root() + "/site/sub/p\\x01.htm\n";
                    }},
        // The text begins with the path: it is named once.
        MessageCase{
            "WholePageKept",
            {"-C", "site", "-m", "*.txt", "-f", "pravi-utf8", "-t", "latin2", "--no-search"},
            [](const TempTree&) { return "vlm: site/e.txt: " + kEuroRefusal + "\n"; }},
        MessageCase{"WholePageKeptFromStandardInput",
                    {"-f", "pravi-utf8", "-t", "latin2", "--no-search", "-"},
                    [](const TempTree&) { return "vlm: -: " + kEuroRefusal + "\n"; },
                    1,
                    kEuro},
        MessageCase{"DetectionOfAMissingFile",
                    {"--detect", "-C", "site", "nema.htm"},
                    [](const TempTree& t) {
                        return "vlm: site/nema.htm: Datoteka ili direktorij ne postoji: " +
                               t.Path("site/nema.htm") + "\n";
                    }},
        // About the mask, not a path.
        MessageCase{"WithoutAPath",
                    {"-C", "site", "--backup", "-m", "*.*"},
                    [](const TempTree&) {
                        return std::string(
                            "vlm: Maska *.* obuhvaća i sigurnosne kopije (npr. a.a.bak), pa bi ih "
                            "sljedeći rad mijenjao kao stranice. Odaberite masku koja ih ne "
                            "obuhvaća ili drugi nastavak kopija.\n");
                    }},
        // vlm's own messages keep their one prefix.
        MessageCase{"UsageErrorKeepsItsOwnForm",
                    {"-C", "nema"},
                    [](const TempTree&) {
                        return std::string("vlm: mapa 'nema' ne postoji (upute: vlm --help)\n");
                    },
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// A box's text over several lines: its further lines indented, its empty lines left out. A file
// its user cannot read reads as one on a read-only medium.
TEST(VlmMessagesOverLines, FurtherLinesAreIndentedUnderTheFirst) {
    TempTree tree;
    tree.Write("site/r.htm", kOld);
    ASSERT_EQ(::chmod(tree.Path("site/r.htm").c_str(), 0200), 0);
    VlmLaunch launch;
    launch.args = {"-C", "site", "r.htm"};
    launch.cwd = tree.root();
    if (::geteuid() == 0) {
        // Root reads any file: the tree is the ordinary user's, who runs vlm.
        for (const std::string& path : {tree.root(), tree.Path("site"), tree.Path("site/r.htm")})
            ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
        launch.uid = kNobody;
    }
    const VlmOutput result = RunVlm(launch);
    EXPECT_EQ(result.exit_code, 1) << result.Describe();
    EXPECT_EQ(result.err, "vlm: site/r.htm: Datoteka \n  " + tree.Path("site/r.htm") +
                              " se nalazi na read-only mediju!\n");
    ASSERT_EQ(::chmod(tree.Path("site/r.htm").c_str(), 0644), 0);
    EXPECT_EQ(tree.Read("site/r.htm"), kOld);
}

}  // namespace
}  // namespace velmora::cli_test
