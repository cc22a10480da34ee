// Folders held open for a walk: a folder inside the tree is reached through no link and never
// outside the tree, by openat2 and by the walk name by name alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/platform_error.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "support/temp_tree.h"
#include "support/whole_file.h"
#include "text/text_test_support.h"

namespace velmora {
namespace {

using test::ReadRaw;
using test::WriteRaw;

class FolderRefTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Exists(""));
        ASSERT_TRUE(outside_.Exists(""));
        // tree/A/B/f.htm, tree/L -> outside (which has B/f.htm too), tree/A/M -> A/B.
        for (const std::string sub : {"/tree", "/tree/A", "/tree/A/B"})
            ASSERT_EQ(::mkdir((dir_.path() + sub).c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((outside_.path() + "/B").c_str(), 0755), 0);
        WriteRaw(Tree() + "/A/B/f.htm", "inside\r\n");
        WriteRaw(outside_.path() + "/B/f.htm", "outside\r\n");
        ASSERT_EQ(::symlink(outside_.path().c_str(), (Tree() + "/L").c_str()), 0);
        ASSERT_EQ(::symlink("B", (Tree() + "/A/M").c_str()), 0);
    }
    std::string Tree() const { return dir_.path() + "/tree"; }

    testing::TempTree dir_;
    testing::TempTree outside_;
};

// The folder's own f.htm, read through the held folder; "" when it is refused.
std::string ReadF(const FolderRef& folder) {
    FileIdentity identity;
    return ReadFileTextIn(folder, "f.htm", 0, &identity);
}

struct BeneathCase {
    const char* relative;
    bool reached;  // false: refused as a folder that does not exist
};

TEST_F(FolderRefTest, OpensOnlyFoldersInsideTheTreeThroughNoLink) {
    const FolderRef root = FolderRef::Open(Tree());
    const BeneathCase cases[] = {
        {"A/B", true},  {"A//B/", true},    {"./A/B", true},      {"L/B", false},
        {"A/M", false}, {"../tree", false}, {"A/missing", false}, {"A/B/f.htm", false},
    };
    for (const BeneathCase& c : cases) {
        SCOPED_TRACE(c.relative);
        if (c.reached) {
            const FolderRef folder = FolderRef::OpenBeneath(root, c.relative, "shown");
            EXPECT_EQ(folder.path(), "shown");
            EXPECT_EQ(ReadF(folder), "inside\r\n");
        } else {
            try {
                FolderRef::OpenBeneath(root, c.relative, "shown");
                ADD_FAILURE() << "opened";
            } catch (const PlatformError& error) {
                EXPECT_EQ(error.number(), kErrFileNotFound);
                EXPECT_NE(error.description().find("shown"), std::string::npos);
            }
        }
        // The walk name by name agrees.
        const int fd = OpenBeneathByNames(root.fd(), c.relative);
        EXPECT_EQ(fd >= 0, c.reached);
        if (fd >= 0)
            ::close(fd);
    }
}

TEST_F(FolderRefTest, AHeldFolderKeepsItsFilesWhenItsNameIsSwappedForALink) {
    const FolderRef root = FolderRef::Open(Tree());
    const FolderRef folder = FolderRef::OpenBeneath(root, "A/B", Tree() + "/A/B");
    ASSERT_EQ(::rename((Tree() + "/A").c_str(), (Tree() + "/A.moved").c_str()), 0);
    ASSERT_EQ(::symlink(outside_.path().c_str(), (Tree() + "/A").c_str()), 0);

    FileIdentity identity;
    UniqueFd kept;
    EXPECT_EQ(ReadFileTextIn(folder, "f.htm", 0, &identity, &kept), "inside\r\n");
    EXPECT_EQ(RewritePiecesIn(folder, "f.htm", {"new"}, identity, std::move(kept)), 5);
    EXPECT_EQ(ReadRaw(Tree() + "/A.moved/B/f.htm"), "new\r\n");
    EXPECT_EQ(ReadRaw(outside_.path() + "/B/f.htm"), "outside\r\n");
}

TEST_F(FolderRefTest, AFileNameSwappedAfterTheReadIsRefusedWithItsKeptReference) {
    const FolderRef root = FolderRef::Open(Tree());
    const FolderRef folder = FolderRef::OpenBeneath(root, "A/B", Tree() + "/A/B");
    FileIdentity identity;
    UniqueFd kept;
    ASSERT_EQ(ReadFileTextIn(folder, "f.htm", 0, &identity, &kept), "inside\r\n");
    const std::string path = Tree() + "/A/B/f.htm";
    ASSERT_EQ(::rename(path.c_str(), (path + ".old").c_str()), 0);
    WriteRaw(path, "someone else's\r\n");
    try {
        RewritePiecesIn(folder, "f.htm", {"new"}, identity, std::move(kept));
        ADD_FAILURE() << "rewritten";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrFileKept);
    }
    EXPECT_EQ(ReadRaw(path), "someone else's\r\n");
    EXPECT_EQ(ReadRaw(path + ".old"), "inside\r\n");
    EXPECT_EQ(test::ListFolder(Tree() + "/A/B").size(), 2u) << "no temporary file is left";
}

}  // namespace
}  // namespace velmora
