// The table file of vlm: --config FILE alone, or vlm.cfg of the current folder, or else the
// user's own $XDG_CONFIG_HOME/velmora/vlm.cfg (~/.config/velmora/vlm.cfg); the missing table
// file is named only when neither exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;

std::string TableFile(const std::string& first, const std::string& second) {
    return "(set1);\r\n___Imena\r\n" + first + ";" + second +
           "\r\n___PrviSet\r\ncharset=windows-1250\r\n___DrugiSet\r\ncharset=us-ascii\r\n"
           "___Start\r\nchr(200);Ch\r\n___Kraj\r\n";
}

struct ConfigCase {
    const char* title;
    bool in_folder;
    bool in_xdg;
    bool in_home;  // HOME/.config, with XDG_CONFIG_HOME unset
    std::vector<std::string> extra_args;
    std::string listed;  // the first custom name listed; empty: none
};

TEST(VlmConfig, ListsTheTablesOfTheFileItFinds) {
    const std::vector<ConfigCase> cases{
        {"the current folder's file first", true, true, false, {}, "Mapa 1"},
        {"the user's file under XDG_CONFIG_HOME", false, true, false, {}, "Xdg 1"},
        {"the user's file under HOME/.config", false, false, true, {}, "Dom 1"},
        {"no file at all", false, false, false, {}, ""},
        {"--config alone, before the current folder's",
         true,
         true,
         false,
         {"--config", "drugo/t.cfg"},
         "Zadan 1"},
        {"--config=FILE", false, false, false, {"--config=drugo/t.cfg"}, "Zadan 1"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempTree tree;
        if (c.in_folder)
            tree.Write("rad/vlm.cfg", TableFile("Mapa 1", "Mapa 2"));
        if (c.in_xdg)
            tree.Write("xdg/velmora/vlm.cfg", TableFile("Xdg 1", "Xdg 2"));
        if (c.in_home)
            tree.Write("dom/.config/velmora/vlm.cfg", TableFile("Dom 1", "Dom 2"));
        tree.Write("rad/drugo/t.cfg", TableFile("Zadan 1", "Zadan 2"));
        VlmLaunch launch;
        launch.args = c.extra_args;
        launch.args.push_back("--list-tables");
        launch.cwd = tree.Path("rad");
        launch.environment = {"HOME=" + tree.Path("dom")};
        launch.environment.push_back(c.in_home ? "XDG_CONFIG_HOME="
                                               : "XDG_CONFIG_HOME=" + tree.Path("xdg"));
        const VlmOutput result = RunVlm(launch);

        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> rows = result.Rows();
        // Eight old built-in items, then the custom names of the one file read.
        ASSERT_GE(rows.size(), 9u);
        EXPECT_EQ(rows[8] == "Windows CP-1250" ? "" : rows[8], c.listed) << result.out;
    }
}

TEST(VlmConfig, TheUsersTablesServeARunAndItsStartUpRow) {
    TempTree tree;
    tree.Write("xdg/velmora/vlm.cfg", TableFile("Moj set 1", "Moj set 2"));
    tree.Write("rad/a.htm", "\xC8 charset=windows-1250\r\n");
    VlmLaunch launch;
    launch.args = {"-f", "Moj set 1", "-t", "Moj set 2", "--log", "log"};
    launch.cwd = tree.Path("rad");
    launch.environment = {"XDG_CONFIG_HOME=" + tree.Path("xdg")};
    const VlmOutput result = RunVlm(launch);
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_NE(result.out.find("\nMoj set 1 => Moj set 2\n"), std::string::npos) << result.out;
    // The saved log begins with the start-up row that reading a table file gives.
    EXPECT_EQ(tree.Read("rad/log.txt").rfind("Velmora", 0), 0u) << tree.Read("rad/log.txt");
}

TEST(VlmConfig, AMissingTableFileIsNamedOnlyWhenNeitherPlaceHasOne) {
    TempTree tree;
    tree.Write("rad/a.htm", "x\r\n");
    VlmLaunch launch;
    launch.args = {"-f", "Moj set 1"};
    launch.cwd = tree.Path("rad");
    launch.environment = {"XDG_CONFIG_HOME=" + tree.Path("xdg")};
    const VlmOutput neither = RunVlm(launch);
    EXPECT_EQ(neither.exit_code, 2);
    EXPECT_EQ(neither.err,
              "vlm: nepoznata tablica 'Moj set 1' za --from (datoteka 'vlm.cfg' ne postoji ni u "
              "trenutnoj mapi ni u ~/.config/velmora) (upute: vlm --help)\n");

    tree.Write("xdg/velmora/vlm.cfg", TableFile("Drugi 1", "Drugi 2"));
    const VlmOutput other_names = RunVlm(launch);
    EXPECT_EQ(other_names.exit_code, 2);
    EXPECT_EQ(other_names.err,
              "vlm: nepoznata tablica 'Moj set 1' za --from (upute: vlm --help)\n");

    launch.args = {"--config", "nema.cfg", "-R"};
    const VlmOutput given_missing = RunVlm(launch);
    EXPECT_EQ(given_missing.exit_code, 2);
    EXPECT_EQ(given_missing.err,
              "vlm: datoteka tablica 'nema.cfg' ne postoji (upute: vlm --help)\n");
    EXPECT_EQ(tree.Read("rad/a.htm"), "x\r\n");
}

}  // namespace
}  // namespace velmora::cli_test
