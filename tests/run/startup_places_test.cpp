// Where start-up finds the table file: vlm --config alone, or vlm.cfg of the folder and then
// the user's own ($XDG_CONFIG_HOME/velmora/vlm.cfg); missing only when neither exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "run/startup.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

using testing::TempTree;

// A table file whose custom names tell which one was read.
std::string TableFile(const std::string& first, const std::string& second) {
    return "(set1);\r\n___Imena\r\n" + first + ";" + second +
           "\r\n___PrviSet\r\ncharset=windows-1250\r\n___DrugiSet\r\ncharset=us-ascii\r\n"
           "___Start\r\nchr(200);Ch\r\n___Kraj\r\n";
}

TEST(UserTableFile, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> file;
    };
    const std::vector<Case> cases{
        {"/etc/xdg-ana", "/home/ana", "/etc/xdg-ana/velmora/vlm.cfg"},
        {nullptr, "/home/ana", "/home/ana/.config/velmora/vlm.cfg"},
        {"", "/home/ana", "/home/ana/.config/velmora/vlm.cfg"},
        {"relativna/mapa", "/home/ana", "/home/ana/.config/velmora/vlm.cfg"},
        {"/x", nullptr, "/x/velmora/vlm.cfg"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> file = UserTableFile(c.xdg, c.home);
        EXPECT_EQ(file ? std::optional<std::string>(file->string()) : std::nullopt, c.file)
            << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
    }
}

struct PlacesCase {
    const char* title;
    bool in_folder;
    bool in_user_file;
    bool given;
    std::vector<std::string> custom_names;  // empty: the table file is missing
};

TEST(StartUpAt, ReadsTheFolderFileTheUsersFileOrTheGivenOneAndSaysMissingOnlyWithoutAny) {
    const std::vector<PlacesCase> cases{
        {"the folder's file comes first", true, true, false, {"Mapa 1", "Mapa 2"}},
        {"the user's file when the folder has none", false, true, false, {"Moj 1", "Moj 2"}},
        {"neither", false, false, false, {}},
        {"the given file alone", true, true, true, {"Zadan 1", "Zadan 2"}},
    };
    for (const PlacesCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempTree tree;
        tree.Write("config/velmora/.keep", "");
        if (c.in_folder)
            tree.Write("site/vlm.cfg", TableFile("Mapa 1", "Mapa 2"));
        if (c.in_user_file)
            tree.Write("config/velmora/vlm.cfg", TableFile("Moj 1", "Moj 2"));
        tree.Write("drugo/tablice.cfg", TableFile("Zadan 1", "Zadan 2"));
        TableFilePlaces places;
        places.folder = tree.Path("site");
        places.user_file = UserTableFile(tree.Path("config").c_str(), nullptr);
        if (c.given)
            places.given = tree.Path("drugo/tablice.cfg");
        TableState tables;
        const Startup startup = StartUpAt(tables, true, places, [] { return std::string("t"); });
        EXPECT_EQ(startup.custom_names, c.custom_names);
        EXPECT_EQ(startup.table_file_missing, c.custom_names.empty());
        EXPECT_EQ(startup.log_row.has_value(), !c.custom_names.empty());
    }
}

TEST(StartUpAt, AGivenFileThatDoesNotExistEndsStartUp) {
    TempTree tree;
    tree.Write("vlm.cfg", TableFile("Mapa 1", "Mapa 2"));
    TableFilePlaces places;
    places.folder = tree.root();
    places.given = tree.Path("nema.cfg");
    TableState tables;
    EXPECT_THROW(StartUpAt(tables, true, places, [] { return std::string("t"); }), PlatformError);
}

}  // namespace
}  // namespace velmora
