// The temporary files a killed rewrite leaves: the exact form of their names, which entries of
// a folder pass for this user's leftovers, and their removal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/leftovers.h"
#include "fs/rewrite.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"
#include "text/text_test_support.h"

namespace velmora {
namespace {

using test::ListFolder;
using test::ReadRaw;
using test::WriteRaw;

TEST(LeftoverNameTest, TakesExactlyTheFormOfARewritesTemporaryFile) {
    const std::string suffix = "0123456789av";
    EXPECT_TRUE(IsTemporaryFileName(".a.htm.vlm-" + suffix));
    EXPECT_TRUE(IsTemporaryFileName(".x.vlm-vvvvvvvvvvvv"));
    EXPECT_TRUE(IsTemporaryFileName("..hidden.vlm-" + suffix));
    EXPECT_TRUE(IsTemporaryFileName("." + std::string(180, 'n') + ".vlm-" + suffix));
    // A name of 181 bytes is cut to 180 before the mark: no rewrite makes this one.
    EXPECT_FALSE(IsTemporaryFileName("." + std::string(181, 'n') + ".vlm-" + suffix));
    EXPECT_FALSE(IsTemporaryFileName(".vlm-" + suffix)) << "no file's name";
    EXPECT_FALSE(IsTemporaryFileName("a.htm.vlm-" + suffix)) << "not hidden";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-0123456789a")) << "11 characters";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-0123456789abc")) << "13 characters";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-0123456789aw")) << "w is past the alphabet";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-0123456789AB")) << "capitals";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-01234-6789ab"));
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-" + suffix + ".htm")) << "more after it";
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm_" + suffix));
    EXPECT_FALSE(IsTemporaryFileName(".a.htm-vlm-" + suffix));
    // Another kind of file with the mark at its start is no temporary file.
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-old-" + suffix));
    EXPECT_FALSE(IsTemporaryFileName(".a.htm.vlm-old-20261224"));
    EXPECT_FALSE(IsTemporaryFileName(""));
    EXPECT_FALSE(IsTemporaryFileName("."));
}

class LeftoversTest : public ::testing::Test {
  protected:
    std::string P(const std::string& name) const { return tree_.Path(name); }
    void Write(const std::string& name) { WriteRaw(P(name), "left\r\n"); }

    // The temporary file a rewrite of name made ahead holds, left as a kill leaves it.
    std::string LeaveTemporaryOf(const std::string& name) {
        WriteRaw(P(name), "old\r\n");
        const std::vector<std::string> before = ListFolder(tree_.path());
        const FolderRef folder = FolderRef::Open(tree_.path());
        FileIdentity identity;
        UniqueFd read_file;
        ReadFileTextIn(folder, name, 0, &identity, &read_file);
        PreparedRewrite prepared =
            PrepareRewriteIn(folder, name, {"new\r\n"}, identity, read_file.get());
        std::string made;
        for (const std::string& entry : ListFolder(tree_.path())) {
            if (std::find(before.begin(), before.end(), entry) == before.end())
                made = entry;
        }
        // Out of the object's hands, as if the program had ended before its rename.
        const std::string kept = P("kept");
        EXPECT_EQ(::link(P(made).c_str(), kept.c_str()), 0);
        prepared.Drop();
        EXPECT_EQ(::rename(kept.c_str(), P(made).c_str()), 0);
        return made;
    }

    testing::TempTree tree_;
};

TEST_F(LeftoversTest, EveryNameARewriteGivesItsTemporaryFileHasTheForm) {
    for (const std::string& name :
         {std::string("a.htm"), std::string(".hidden"), std::string(179, 'b'),
          std::string(180, 'c'), std::string(181, 'd'), std::string(255, 'e')}) {
        const std::string made = LeaveTemporaryOf(name);
        EXPECT_TRUE(IsTemporaryFileName(made)) << made;
        EXPECT_EQ(
            made.compare(0, std::min<std::size_t>(name.size(), 180) + 1, "." + name.substr(0, 180)),
            0)
            << made;
        ASSERT_EQ(::unlink(P(made).c_str()), 0);
        ASSERT_EQ(::unlink(P(name).c_str()), 0);
    }
}

TEST_F(LeftoversTest, ListsOnlyOrdinaryFilesOfOneLinkAndRemovesThem) {
    const std::string left = LeaveTemporaryOf("a.htm");
    const std::string by_hand = ".b.htm.vlm-vvvvvvvvvvvv";
    Write(by_hand);
    // Of the temporary files' form, but no file a rewrite leaves.
    ASSERT_EQ(::symlink("a.htm", P(".l.htm.vlm-000000000000").c_str()), 0);
    ASSERT_EQ(::mkdir(P(".d.htm.vlm-000000000000").c_str(), 0755), 0);
    Write(".h.htm.vlm-000000000000");
    ASSERT_EQ(::link(P(".h.htm.vlm-000000000000").c_str(), P("h-link").c_str()), 0);
    ASSERT_EQ(::mkfifo(P(".p.htm.vlm-000000000000").c_str(), 0600), 0);
    // Names near the form.
    for (const char* name : {".c.htm.vlm-00000000000", ".c.htm.vlm-0000000000000",
                             ".c.htm.vlm-00000000000w", ".c.htm.vlm-old-000000000000", "c.htm"})
        Write(name);

    const FolderRef folder = FolderRef::Open(tree_.path());
    std::vector<std::string> found = ListLeftoverTemporaries(folder);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{left, by_hand}));

    const std::vector<std::string> all = ListFolder(tree_.path());
    int error = -1;
    for (const char* name :
         {".l.htm.vlm-000000000000", ".d.htm.vlm-000000000000", ".h.htm.vlm-000000000000",
          ".p.htm.vlm-000000000000", ".c.htm.vlm-old-000000000000", ".missing.vlm-000000000000"}) {
        EXPECT_EQ(RemoveLeftoverTemporary(folder, name, error), LeftoverRemoval::kLeftAlone)
            << name;
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(ListFolder(tree_.path()), all) << "nothing else was removed";
    for (const std::string& name : found) {
        EXPECT_EQ(RemoveLeftoverTemporary(folder, name, error), LeftoverRemoval::kRemoved);
        EXPECT_EQ(error, 0);
        EXPECT_FALSE(tree_.Exists(name));
    }
    EXPECT_EQ(ReadRaw(P("a.htm")), "old\r\n");
    EXPECT_EQ(ListLeftoverTemporaries(folder), std::vector<std::string>{});
    EXPECT_EQ(RemoveLeftoverTemporary(folder, left, error), LeftoverRemoval::kLeftAlone)
        << "gone already";
}

// An ordinary user's leftovers are the files of that user. Root's temporary files take the owner
// of the files they replace, so root's are its own and those of another user that are named for
// a file of that user beside them, with its owner and group: no other file of another user.
TEST_F(LeftoversTest, OnlyTheUsersOwnFilesUnlessTheUserIsRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users";
    const std::string own = ".a.htm.vlm-000000000000";
    const std::string others = ".b.htm.vlm-000000000000";
    const std::string stray = ".c.htm.vlm-000000000000";     // no c.htm
    const std::string mismatch = ".d.htm.vlm-000000000000";  // d.htm of another group
    const std::string roots = ".e.htm.vlm-000000000000";
    const std::string long_name(190, 'f');
    const std::string long_others = "." + long_name.substr(0, 180) + ".vlm-000000000000";
    for (const std::string& name : {own, others, stray, mismatch, roots, long_others})
        Write(name);
    for (const std::string& page : {std::string("a.htm"), std::string("b.htm"),
                                    std::string("d.htm"), long_name})
        Write(page);
    ASSERT_EQ(::chown(tree_.path().c_str(), testing::kNobody, testing::kNobody), 0);
    for (const std::string& name : {own, std::string("a.htm")})
        ASSERT_EQ(::chown(P(name).c_str(), testing::kNobody, testing::kNobody), 0);
    for (const std::string& name :
         {others, std::string("b.htm"), stray, mismatch, long_others, long_name})
        ASSERT_EQ(::chown(P(name).c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chown(P("d.htm").c_str(), 1234, 5678), 0);
    const FolderRef folder = FolderRef::Open(tree_.path());
    {
        std::vector<std::string> found = ListLeftoverTemporaries(folder);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{own, others, roots, long_others})) << "as root";
        int error = -1;
        EXPECT_EQ(RemoveLeftoverTemporary(folder, stray, error), LeftoverRemoval::kLeftAlone);
        EXPECT_EQ(RemoveLeftoverTemporary(folder, mismatch, error), LeftoverRemoval::kLeftAlone);
    }
    {
        const testing::OrdinaryUser user({});
        EXPECT_EQ(ListLeftoverTemporaries(folder), std::vector<std::string>{own});
        int error = -1;
        EXPECT_EQ(RemoveLeftoverTemporary(folder, others, error), LeftoverRemoval::kLeftAlone);
        EXPECT_EQ(RemoveLeftoverTemporary(folder, roots, error), LeftoverRemoval::kLeftAlone);
        EXPECT_EQ(RemoveLeftoverTemporary(folder, own, error), LeftoverRemoval::kRemoved);
    }
    EXPECT_FALSE(tree_.Exists(own));
    for (const std::string& name : {others, stray, mismatch, roots, long_others})
        EXPECT_TRUE(tree_.Exists(name)) << name;
}

TEST_F(LeftoversTest, AFolderThatKeepsItsFileSaysWhy) {
    const std::string name = ".a.htm.vlm-000000000000";
    Write(name);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(tree_.path().c_str(), testing::kNobody, testing::kNobody), 0);
        ASSERT_EQ(::chown(P(name).c_str(), testing::kNobody, testing::kNobody), 0);
    }
    ASSERT_EQ(::chmod(tree_.path().c_str(), 0555), 0);
    const FolderRef folder = FolderRef::Open(tree_.path());
    {
        const testing::OrdinaryUser user({});
        EXPECT_EQ(ListLeftoverTemporaries(folder), std::vector<std::string>{name});
        int error = 0;
        EXPECT_EQ(RemoveLeftoverTemporary(folder, name, error), LeftoverRemoval::kFailed);
        EXPECT_EQ(error, EACCES);
    }
    ASSERT_EQ(::chmod(tree_.path().c_str(), 0755), 0);
    EXPECT_TRUE(tree_.Exists(name));
}

}  // namespace
}  // namespace velmora
