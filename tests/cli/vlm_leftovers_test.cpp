// The temporary files that a killed run left, through vlm: a run that rewrites removes exactly
// those it can tell for its own user's, with a row each, and leaves every other file of a
// similar name; a run that rewrites nothing leaves them all.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "expected_rows.h"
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
const std::string kNew = "\xA9\xB9\xAE\xBE\r\n";
const std::string kHalf = "\xA9\xB9";  // the start of a page's new bytes, as a kill leaves it

// A leftover in each folder of the tree, the pages a.htm, B/b.htm and B/D/d.htm, and beside
// them files whose names or kinds only look like a leftover's. Run as root, vlm runs as an
// ordinary user, to whom the tree belongs but for one decoy of another user's.
class VlmLeftovers : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* page : {"a.htm", "B/b.htm", "B/D/d.htm"})
            tree_.Write(page, kOld);
        for (const std::string& name : kLeftovers)
            tree_.Write(name, kHalf);
        for (const char* name : {".a.htm.vlm-0123456789a", ".a.htm.vlm-0123456789abc",
                                 ".a.htm.vlm-0123456789aw", ".a.htm.vlm-0123456789AB",
                                 "B/.b.htm.vlm-new-0123456789ab", "B/b.htm.vlm-0123456789ab"})
            tree_.Write(name, kHalf);
        decoys_ = {".a.htm.vlm-0123456789a",        ".a.htm.vlm-0123456789abc",
                   ".a.htm.vlm-0123456789aw",       ".a.htm.vlm-0123456789AB",
                   "B/.b.htm.vlm-new-0123456789ab", "B/b.htm.vlm-0123456789ab",
                   "B/.l.htm.vlm-0123456789ab",     "B/.dir.vlm-0123456789ab",
                   "B/D/.h.htm.vlm-0123456789ab",   "B/D/h-link"};
        ASSERT_EQ(::symlink("b.htm", tree_.Path("B/.l.htm.vlm-0123456789ab").c_str()), 0);
        tree_.MakeFolder("B/.dir.vlm-0123456789ab");
        tree_.Write("B/D/.h.htm.vlm-0123456789ab", kHalf);
        ASSERT_EQ(::link(tree_.Path("B/D/.h.htm.vlm-0123456789ab").c_str(),
                         tree_.Path("B/D/h-link").c_str()),
                  0);
        if (::geteuid() == 0) {
            // The whole tree is the ordinary user's; the decoy made after is root's.
            for (const std::string& path : AllPaths())
                ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
            tree_.Write("B/D/.other.htm.vlm-0123456789ab", kHalf);
            decoys_.push_back("B/D/.other.htm.vlm-0123456789ab");
            uid_ = kNobody;
        }
    }

    std::vector<std::string> AllPaths() const {
        std::vector<std::string> paths{tree_.root()};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.root()))
            paths.push_back(entry.path().string());
        return paths;
    }

    VlmOutput Run(std::vector<std::string> args) const {
        VlmLaunch launch;
        launch.args = std::move(args);
        launch.cwd = tree_.root();
        launch.uid = uid_;
        launch.timeout_seconds = 120;
        return RunVlm(launch);
    }

    std::string Removed(const std::string& relative) const {
        return tree_.Path(relative) + " - uklonjena privremena datoteka prekinutog rada";
    }
    std::string Row(const std::string& relative) const {
        return tree_.Path(relative) + " - 6 Byte";
    }
    void ExpectDecoysKept() const {
        for (const std::string& decoy : decoys_)
            EXPECT_TRUE(tree_.Exists(decoy)) << decoy;
        EXPECT_EQ(tree_.Read(".a.htm.vlm-0123456789a"), kHalf);
        EXPECT_EQ(tree_.Read("B/D/h-link"), kHalf);
        struct stat st {};
        ASSERT_EQ(::lstat(tree_.Path("B/.l.htm.vlm-0123456789ab").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(::lstat(tree_.Path("B/.dir.vlm-0123456789ab").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }

    const std::vector<std::string> kLeftovers{
        ".a.htm.vlm-0123456789ab", "B/.b.htm.vlm-vvvvvvvvvvvv", "B/D/.d.htm.vlm-000000000000"};
    TempTree tree_;
    std::vector<std::string> decoys_;
    std::optional<uid_t> uid_;
};

TEST_F(VlmLeftovers, ARecursiveRunRemovesExactlyTheLeftoversWithARowEach) {
    const VlmOutput first = Run({"-R"});
    EXPECT_EQ(first.exit_code, 0) << first.Describe();
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.Rows(), RunRows(kDefaultHeader,
                                    {Removed("B/D/.d.htm.vlm-000000000000"), Row("B/D/d.htm"),
                                     Removed("B/.b.htm.vlm-vvvvvvvvvvvv"), Row("B/b.htm"),
                                     Removed(".a.htm.vlm-0123456789ab"), Row("a.htm")},
                                    "UKUPNO: 3 datoteke =   18 Byte"));
    for (const std::string& leftover : kLeftovers)
        EXPECT_FALSE(tree_.Exists(leftover)) << leftover;
    ExpectDecoysKept();
    for (const char* page : {"a.htm", "B/b.htm", "B/D/d.htm"})
        EXPECT_EQ(tree_.Read(page), kNew) << page;

    // Nothing is left to remove: the rows of an ordinary run (one that converts the pages
    // again, without the check of their table).
    const VlmOutput second = Run({"-R", "--no-table-check"});
    EXPECT_EQ(second.exit_code, 0) << second.Describe();
    EXPECT_EQ(second.Rows(),
              RunRows(kDefaultHeader, {Row("B/D/d.htm"), Row("B/b.htm"), Row("a.htm")},
                      "UKUPNO: 3 datoteke =   18 Byte"));
    ExpectDecoysKept();
}

TEST_F(VlmLeftovers, OneNameAndSeveralNamesTakeTheLeftoversOfTheirFolders) {
    const VlmOutput one = Run({"-R", "b.htm"});
    // The folders without b.htm say so; their leftovers go all the same.
    EXPECT_EQ(one.exit_code, 1) << one.Describe();
    for (const std::string& leftover : kLeftovers)
        EXPECT_FALSE(tree_.Exists(leftover)) << leftover;
    const std::vector<std::string> rows = one.Rows();
    for (const std::string& leftover : kLeftovers)
        EXPECT_NE(std::find(rows.begin(), rows.end(), Removed(leftover)), rows.end()) << leftover;
    ExpectDecoysKept();

    tree_.Write(kLeftovers[0], kHalf);
    tree_.Write("c.htm", kOld);
    if (uid_) {
        for (const char* name : {".a.htm.vlm-0123456789ab", "c.htm"})
            ASSERT_EQ(::chown(tree_.Path(name).c_str(), *uid_, *uid_), 0);
    }
    const VlmOutput several = Run({"c.htm", "a.htm"});
    EXPECT_EQ(several.exit_code, 0) << several.Describe();
    EXPECT_EQ(several.Rows(),
              RunRows(kDefaultHeader, {Removed(kLeftovers[0]), Row("c.htm"), Row("a.htm")},
                      "UKUPNO: 2 datoteke =   12 Byte"));
    EXPECT_FALSE(tree_.Exists(kLeftovers[0]));
}

TEST_F(VlmLeftovers, ARunThatRewritesNothingLeavesThem) {
    // Several names with -R, and the warning answered with cancel: no folder is walked.
    const VlmOutput cancelled = Run({"-R", "--here-only", "cancel", "a.htm", "b.htm"});
    EXPECT_EQ(cancelled.exit_code, 1) << cancelled.Describe();
    const VlmOutput listed = Run({"--list-tables"});
    const VlmOutput wrong = Run({"-R", "--from", "no-such-table"});
    EXPECT_EQ(listed.exit_code, 0) << listed.Describe();
    EXPECT_EQ(wrong.exit_code, 2) << wrong.Describe();
    for (const std::string& leftover : kLeftovers)
        EXPECT_EQ(tree_.Read(leftover), kHalf) << leftover;
    EXPECT_EQ(cancelled.out.find("uklonjena"), std::string::npos) << cancelled.Describe();
    EXPECT_EQ(tree_.Read("a.htm"), kOld);
}

TEST_F(VlmLeftovers, ALeftoverTheFolderKeepsIsNamedWithItsReasonAndTheRunGoesOn) {
    // B/D takes no change of its entries: its leftover stays, its page cannot be rewritten.
    ASSERT_EQ(::chmod(tree_.Path("B/D").c_str(), 0555), 0);
    const VlmOutput run = Run({"-R"});
    ASSERT_EQ(::chmod(tree_.Path("B/D").c_str(), 0755), 0);
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_EQ(
        run.err.rfind("vlm: B/D/.d.htm.vlm-000000000000: Privremena datoteka prekinutog rada "
                      "nije uklonjena: " +
                          tree_.Path("B/D/.d.htm.vlm-000000000000") + " (Pristup nije dozvoljen)\n",
                      0),
        0u)
        << run.Describe();
    EXPECT_TRUE(tree_.Exists("B/D/.d.htm.vlm-000000000000"));
    EXPECT_EQ(tree_.Read("B/D/d.htm"), kOld);
    // The other folders go on as always.
    EXPECT_FALSE(tree_.Exists("B/.b.htm.vlm-vvvvvvvvvvvv"));
    EXPECT_FALSE(tree_.Exists(".a.htm.vlm-0123456789ab"));
    EXPECT_EQ(tree_.Read("B/b.htm"), kNew);
    EXPECT_EQ(tree_.Read("a.htm"), kNew);
}

// Root's rewrites give their temporary files the owner of the page they replace: root takes a
// leftover of another owner for its own beside a page of that owner, and no other.
TEST(VlmLeftoversAsRoot, RootRemovesTheLeftoversOfEveryOwnerBesideTheirPages) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempTree tree;
    tree.Write("a.htm", kOld);
    tree.Write(".a.htm.vlm-0123456789ab", kHalf);
    tree.Write(".notes.vlm-0123456789ab", kHalf);
    for (const char* name : {"a.htm", ".a.htm.vlm-0123456789ab", ".notes.vlm-0123456789ab"})
        ASSERT_EQ(::chown(tree.Path(name).c_str(), 1234, 1234), 0);
    const VlmOutput run = RunVlm({}, tree.root());
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(run.Rows(), RunRows(kDefaultHeader,
                                  {tree.Path(".a.htm.vlm-0123456789ab") +
                                       " - uklonjena privremena datoteka prekinutog rada",
                                   tree.Path("a.htm") + " - 6 Byte"},
                                  "UKUPNO: 1 datoteka =   6 Byte"));
    EXPECT_FALSE(tree.Exists(".a.htm.vlm-0123456789ab"));
    EXPECT_EQ(tree.Read(".notes.vlm-0123456789ab"), kHalf) << "no page of its owner beside it";
}

}  // namespace
}  // namespace velmora::cli_test
