// The limit on open descriptors: raised as far as asked and the hard limit allow, never lowered.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "fs/open_files.h"

namespace velmora {
namespace {

class OpenFileLimit : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0); }
    void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &saved_); }

    static rlim_t Soft() {
        rlimit now{};
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
        return now.rlim_cur;
    }
    // The soft limit set to soft; false where the hard limit is below it.
    bool SetSoft(rlim_t soft) const {
        if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < soft)
            return false;
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        return ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

    rlimit saved_{};
};

TEST_F(OpenFileLimit, IsRaisedToWhatIsAskedAndNeverLowered) {
    if (!SetSoft(256))
        GTEST_SKIP() << "the hard limit is below 512";
    EXPECT_EQ(RaiseOpenFileLimit(512), 512u);
    EXPECT_EQ(Soft(), 512u);
    EXPECT_EQ(RaiseOpenFileLimit(300), 512u) << "a lower wish leaves the limit as it is";
    EXPECT_EQ(Soft(), 512u);
}

TEST_F(OpenFileLimit, StopsAtTheHardLimit) {
    if (saved_.rlim_max == RLIM_INFINITY || saved_.rlim_max < 64)
        GTEST_SKIP() << "no finite hard limit to stop at";
    ASSERT_TRUE(SetSoft(32));
    const auto hard = static_cast<std::size_t>(saved_.rlim_max);
    EXPECT_EQ(RaiseOpenFileLimit(hard + 1000), hard);
    EXPECT_EQ(Soft(), saved_.rlim_max);
}

}  // namespace
}  // namespace velmora
