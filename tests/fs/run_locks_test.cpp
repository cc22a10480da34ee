// The locks a run marks what it holds with: what a sweep of another run sees of a file made,
// read or written in place, and a made file that a sweep took before it was held.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fs/run_locks.h"
#include "fs/unique_fd.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

class RunLocksTest : public ::testing::Test {
  protected:
    UniqueFd Open(int flags) const {
        return UniqueFd(::open(path_.c_str(), flags | O_CLOEXEC, 0600));
    }

    testing::TempTree tree_;
    std::string path_ = tree_.Path("file");
};

// Locks of one open file meet those of another, in one process as in two: a sweep's look at
// the file goes through an open file of its own.
TEST_F(RunLocksTest, ASweepPassesOverWhatARunHolds) {
    const UniqueFd made = Open(O_RDWR | O_CREAT | O_EXCL);
    ASSERT_TRUE(made);
    ASSERT_EQ(HoldMadeFile(made.get()), 0);
    {
        const UniqueFd look = Open(O_RDONLY);
        EXPECT_EQ(TakeForSweep(look.get(), false), LockOutcome::kHeldElsewhere) << "made";
    }
    {
        const UniqueFd look = Open(O_RDWR);
        EXPECT_EQ(TakeForSweep(look.get(), true), LockOutcome::kHeldElsewhere) << "made";
        EXPECT_EQ(MarkRead(look.get()), LockOutcome::kHeldElsewhere) << "no read while made";
    }
}

TEST_F(RunLocksTest, AFileReadForARewriteIsNeitherSweptNorWrittenInPlaceByAnother) {
    testing::WriteFile(path_, "page\n");
    const UniqueFd read = Open(O_RDONLY);
    ASSERT_EQ(MarkRead(read.get()), LockOutcome::kTaken);
    {
        const UniqueFd other_read = Open(O_RDONLY);
        EXPECT_EQ(MarkRead(other_read.get()), LockOutcome::kTaken) << "two runs read it";
        const UniqueFd look = Open(O_RDONLY);
        EXPECT_EQ(TakeForSweep(look.get(), false), LockOutcome::kHeldElsewhere)
            << "a sweep sees readers too";
        const UniqueFd write = Open(O_RDWR);
        EXPECT_EQ(TakeForWriting(write.get()), LockOutcome::kHeldElsewhere);
    }
    DropReadMark(read.get());
    const UniqueFd write = Open(O_RDWR);
    EXPECT_EQ(TakeForWriting(write.get()), LockOutcome::kTaken) << "its own mark given back";
    const UniqueFd reader = Open(O_RDONLY);
    EXPECT_EQ(MarkRead(reader.get()), LockOutcome::kHeldElsewhere) << "written in place now";
}

TEST_F(RunLocksTest, WhatNoLiveRunHoldsIsTheSweepsAndGoesWithItsDescriptor) {
    testing::WriteFile(path_, "left\n");
    {
        const UniqueFd holder = Open(O_RDWR);
        ASSERT_EQ(HoldMadeFile(holder.get()), 0);
    }  // its run ended: the lock with it
    const UniqueFd look = Open(O_RDONLY);
    EXPECT_EQ(TakeForSweep(look.get(), false), LockOutcome::kTaken);
    const UniqueFd write = Open(O_RDWR);
    EXPECT_EQ(TakeForWriting(write.get()), LockOutcome::kHeldElsewhere)
        << "the sweep holds it while it looks";
}

TEST_F(RunLocksTest, AMadeFileASweepRemovedFirstIsNoLongerTheMakers) {
    const UniqueFd made = Open(O_RDWR | O_CREAT | O_EXCL);
    ASSERT_TRUE(made);
    ASSERT_EQ(::unlink(path_.c_str()), 0);
    EXPECT_EQ(HoldMadeFile(made.get()), ENOENT);
}

}  // namespace
}  // namespace velmora
