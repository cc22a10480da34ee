// Folders held open for a walk: a folder inside the tree is reached through no link and never
// outside the tree, by openat2 and by the walk name by name alike; a folder deeper than the
// longest path is opened and listed through the folders above it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "fs/folder_ref.h"
#include "fs/listing.h"
#include "fs/rewrite.h"
#include "support/deep_tree.h"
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

// 30 levels of folders named with 200 bytes each under a temporary folder: the deepest path is
// over 6000 bytes long, more than one call of the system takes (PATH_MAX). The deepest folder
// holds f.htm; the folder of level 9 holds a link L to its subfolder.
class DeepFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(Deepest().size(), std::size_t{PATH_MAX});
        deep_.Write(kLast, "f.htm", "deep\r\n");
        ASSERT_EQ(::symlinkat(deep_.Name(10).c_str(), deep_.fd(9), "L"), 0);
    }
    // The names of levels first to last joined with "/" (a "/" before each).
    std::string Names(int first, int last) const {
        std::string names;
        for (int level = first; level <= last; ++level)
            names += "/" + deep_.Name(level);
        return names;
    }
    std::string Deepest() const { return deep_.Path(kLast); }

    static constexpr int kLast = 29;
    testing::TempTree dir_;
    testing::DeepTree deep_{dir_.path(), kLast + 1, 200};
};

struct LongPathCase {
    const char* what;
    std::string path;
    int number;  // 0: reached; else the error number of the refusal
};

TEST_F(DeepFolderTest, AFolderDeeperThanTheLongestPathIsOpenedThroughTheFoldersAbove) {
    std::string doubled = dir_.path();
    for (int level = 0; level <= kLast; ++level)
        doubled += "//" + deep_.Name(level);
    const std::vector<LongPathCase> cases = {
        {"absolute", Deepest(), 0},
        {"every slash doubled", doubled, 0},
        {"a slash at the end", Deepest() + "/", 0},
        {"through a link", deep_.Path(9) + "/L" + Names(11, kLast), 0},
        {"back up a level", deep_.Path(20) + "/.." + Names(20, kLast), 0},
        {"a folder missing", Deepest() + "/nema", kErrFileNotFound},
        {"a file on the way", Deepest() + "/f.htm/x", kErrFileNotFound},
        {"a name longer than a name may be", Deepest() + "/" + std::string(300, 'n'),
         kErrBadFileName},
        {"a name longer than the longest path", Deepest() + "/" + std::string(5000, 'n'),
         kErrBadFileName},
        {"a first name longer than the longest path", "/" + std::string(5000, 'n'),
         kErrBadFileName},
    };
    for (const LongPathCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.number == 0) {
            const FolderRef folder = FolderRef::Open(c.path);
            EXPECT_EQ(folder.path(), c.path);
            FileIdentity identity;
            EXPECT_EQ(ReadFileTextIn(folder, "f.htm", 0, &identity), "deep\r\n");
            EXPECT_EQ(ListFolderEntries(c.path, EntryKind::kFile),
                      std::vector<std::string>{"f.htm"});
            continue;
        }
        try {
            FolderRef::Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), c.number);
        }
        try {
            ListFolderEntries(c.path, EntryKind::kFile);
            ADD_FAILURE() << "listed";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), c.number);
        }
    }
}

TEST_F(DeepFolderTest, ARelativePathDeeperThanTheLongestPathStartsAtTheCurrentFolder) {
    ASSERT_TRUE(dir_.EnterAsCurrentFolder());
    const std::string relative = Names(0, kLast).substr(1);
    ASSERT_GT(relative.size(), std::size_t{PATH_MAX});
    FileIdentity identity;
    EXPECT_EQ(ReadFileTextIn(FolderRef::Open(relative), "f.htm", 0, &identity), "deep\r\n");
    EXPECT_EQ(ListFolderEntries(relative, EntryKind::kFile), std::vector<std::string>{"f.htm"});
}

TEST_F(DeepFolderTest, TheFoldersOfADeepLevelAreListed) {
    EXPECT_EQ(ListFolderEntries(deep_.Path(kLast - 1), EntryKind::kFolder),
              std::vector<std::string>{deep_.Name(kLast)});
    EXPECT_EQ(ListFolderEntries(Deepest(), EntryKind::kFolder), std::vector<std::string>{});
}

TEST_F(DeepFolderTest, BeneathTheTreeADeepFolderIsReachedThroughNoLink) {
    const FolderRef root = FolderRef::Open(dir_.path());
    const std::string relative = Names(0, kLast).substr(1);
    const FolderRef folder = FolderRef::OpenBeneath(root, relative, "shown");
    FileIdentity identity;
    EXPECT_EQ(ReadFileTextIn(folder, "f.htm", 0, &identity), "deep\r\n");
    try {
        FolderRef::OpenBeneath(root, Names(0, 9).substr(1) + "/L" + Names(11, kLast), "shown");
        ADD_FAILURE() << "opened through the link";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrFileNotFound);
    }
}

}  // namespace
}  // namespace velmora
