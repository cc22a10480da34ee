// The private folder of `vlm -`: made owner-only and held while its run lives; a later run of
// the same user removes one a killed run left, and nothing else that looks like it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fs/input_folder.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

using testing::TempTree;
using testing::WriteFile;

// A folder as a killed run leaves it: its input, a temporary file of the rewrite, the lock.
std::string LeaveDeadFolder(const TempTree& base, const std::string& name) {
    const std::string folder = base.Path(name);
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    WriteFile(folder + "/-", "half of the input");
    WriteFile(folder + "/.-.vlm-0123456789ab", "half of the output", 0600);
    WriteFile(folder + "/.vlm-ulaz-zauzeto", "", 0600);
    return folder;
}

TEST(InputFolderTest, IsMadeOwnerOnlyAndGoesWithItsRun) {
    TempTree base;
    std::string made;
    {
        const InputFolder input(base.root());
        made = input.folder();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.rfind(base.Path("vlm-ulaz-"), 0), 0u) << made;
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        WriteFile(made + "/-", "input");
        EXPECT_EQ(RemoveDeadInputFolders(base.root()), 0) << "its run lives";
        EXPECT_TRUE(testing::Exists(made + "/-"));
    }
    EXPECT_FALSE(testing::Exists(made));
}

TEST(InputFolderTest, ALaterRunRemovesWhatAKilledOneLeftAndNothingElse) {
    TempTree base;
    const std::string dead = LeaveDeadFolder(base, "vlm-ulaz-Ab12Cd");
    const std::string no_lock = LeaveDeadFolder(base, "vlm-ulaz-Ef34Gh");
    ASSERT_EQ(::unlink((no_lock + "/.vlm-ulaz-zauzeto").c_str()), 0);  // killed before its lock
    const std::string with_more = LeaveDeadFolder(base, "vlm-ulaz-Ij56Kl");
    WriteFile(with_more + "/notes.txt", "not a run's");
    const std::string open_to_all = LeaveDeadFolder(base, "vlm-ulaz-Mn78Op");
    ASSERT_EQ(::chmod(open_to_all.c_str(), 0755), 0);
    const std::string other_name = LeaveDeadFolder(base, "vlm-ulaz-Qr90St-old");
    const std::string link = base.Path("vlm-ulaz-Uv12Wx");
    ASSERT_EQ(::symlink(dead.c_str(), link.c_str()), 0);
    EXPECT_EQ(RemoveDeadInputFolders(base.root()), 2);
    EXPECT_FALSE(testing::Exists(dead));
    EXPECT_FALSE(testing::Exists(no_lock));
    for (const std::string& kept : {with_more, open_to_all, other_name, link})
        EXPECT_TRUE(testing::Exists(kept)) << kept;
    EXPECT_TRUE(testing::Exists(with_more + "/-"));
}

TEST(InputFolderTest, AnotherUsersFolderStays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    TempTree base;
    const std::string others = LeaveDeadFolder(base, "vlm-ulaz-Yz34Ab");
    for (const std::string& path : {others + "/-", others + "/.-.vlm-0123456789ab",
                                    others + "/.vlm-ulaz-zauzeto", others})
        ASSERT_EQ(::lchown(path.c_str(), 1234, 1234), 0) << path;
    EXPECT_EQ(RemoveDeadInputFolders(base.root()), 0);
    EXPECT_TRUE(testing::Exists(others + "/-"));
}

}  // namespace
}  // namespace velmora
