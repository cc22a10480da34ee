// Saving the log to a file: the bytes on disk, replacing an existing file, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "log/log_list.h"
#include "base/platform_error.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class LogSaveFile : public ::testing::Test {
  protected:
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const testing::TempTree tree_;
    const fs::path dir_{tree_.root()};
};

TEST_F(LogSaveFile, WritesTheSelectedRowsCutAndInWindows1250) {
    const fs::path path = dir_ / "vlm-log.txt";
    std::vector<LogRow> rows = {{"first - 1 Byte", false},
                                {"/d/\xC4\x8D.htm - 12 Byte", true},
                                {"UKUPNO: 1 datoteka = 12 Byte", true}};
    SaveLogFile(path.string(), rows, true, false);
    EXPECT_EQ(Read(path), "/d/\xE8.htm\r\nUKUPNO: 1 datoteka = 12 Byte\r\n");
}

TEST_F(LogSaveFile, EmptyListEmptiesAnExistingFile) {
    const fs::path path = dir_ / "old.txt";
    std::ofstream(path, std::ios::binary) << "old contents\r\n";
    SaveLogFile(path.string(), {}, false, true);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Read(path), "");
}

TEST_F(LogSaveFile, FailureIsAPlatformErrorNamingTheFile) {
    const std::string path = (dir_ / "missing" / "log.txt").string();
    try {
        SaveLogFile(path, std::vector<LogRow>{{"row", false}}, false, true);
        FAIL() << "saving into a missing folder succeeded";
    } catch (const PlatformError& error) {
        EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
        EXPECT_NE(error.description().find("nije spremljena"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LogSaveFile, FailureLeavesTheOldFileWhole) {
    const fs::path path = dir_ / "kept.txt";
    std::ofstream(path, std::ios::binary) << "kept\r\n";
    {
        const testing::OrdinaryUser user({dir_.string()});
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(SaveLogFile(path.string(), std::vector<LogRow>{{"new", false}}, false, true),
                     PlatformError);
        fs::permissions(dir_, fs::perms::owner_all);
    }
    EXPECT_EQ(Read(path), "kept\r\n");
}

}  // namespace
}  // namespace velmora
