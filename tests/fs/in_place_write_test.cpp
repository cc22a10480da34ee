// A write in place while another program appends to the file: at every step of the write an
// append comes, and the file ends up with the new bytes followed by every appended one, in
// order; the growing, equal and shrinking cases, small files and large ones (which ext4 and XFS
// shorten by taking whole blocks out, others by a cut).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/in_place_write.h"
#include "fs/unique_fd.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

struct Sizes {
    const char* name;
    std::size_t old_size;
    std::size_t new_size;
};

std::string Bytes(std::size_t size, char first) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(first + static_cast<char>(i % 23));
    return bytes;
}

class InPlaceWriteTest : public ::testing::TestWithParam<Sizes> {
  protected:
    // Writes new_bytes over a file of old_bytes, appending a marker after each step in `at`
    // (every step with at empty and every_step); returns the file and the markers in order.
    std::string WriteWithAppends(const std::vector<int>& at, bool every_step,
                                 std::string& appended, int& steps) {
        const std::string path = tree_.Path("page.htm");
        testing::WriteFile(path, old_bytes_);
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        EXPECT_TRUE(fd);
        steps = 0;
        appended.clear();
        const WriteStepHook hook = [&] {
            ++steps;
            // (Every step: as many times as a program appends between the steps of a write
            // that moves the appended bytes, up to a number; each move is a step of its own.)
            bool now = every_step && steps <= 40;
            for (const int step : at)
                now = now || step == steps;
            if (!now)
                return;
            const std::string marker = "<append " + std::to_string(steps) + ">\n";
            const UniqueFd other(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
            ASSERT_TRUE(other);
            ASSERT_EQ(::write(other.get(), marker.data(), marker.size()),
                      static_cast<ssize_t>(marker.size()));
            appended += marker;
        };
        const std::vector<std::string_view> stretches{new_bytes_};
        EXPECT_EQ(WriteOverKeepingAppends(fd.get(), old_bytes_.size(), NewBytes(stretches), &hook),
                  0);
        return testing::ReadFile(path);
    }

    void SetUp() override {
        old_bytes_ = Bytes(GetParam().old_size, 'a');
        new_bytes_ = Bytes(GetParam().new_size, 'A');
    }

    testing::TempTree tree_;
    std::string old_bytes_;
    std::string new_bytes_;
};

TEST_P(InPlaceWriteTest, KeepsWhatIsAppendedAtEveryStep) {
    std::string appended;
    int steps = 0;
    EXPECT_EQ(WriteWithAppends({}, false, appended, steps), new_bytes_) << "nobody appends";
    ASSERT_GT(steps, 0);
    const int all = steps;
    for (int step = 1; step <= all; ++step) {
        SCOPED_TRACE("an append after step " + std::to_string(step) + " of " +
                     std::to_string(all));
        const std::string file = WriteWithAppends({step}, false, appended, steps);
        EXPECT_FALSE(appended.empty());
        EXPECT_EQ(file, new_bytes_ + appended);
    }
    const std::string file = WriteWithAppends({}, true, appended, steps);
    EXPECT_EQ(file, new_bytes_ + appended) << "an append after every step";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InPlaceWriteTest,
    ::testing::Values(Sizes{"grows", 5000, 7000},
                      Sizes{"grows_by_more_than_a_stretch", 5000, 5000 + (5u << 19)},
                      Sizes{"same_length", 6000, 6000}, Sizes{"from_nothing", 0, 300},
                      Sizes{"shrinks_a_small_file", 3000, 2998},
                      Sizes{"shrinks_a_large_file", 20000, 19998},
                      Sizes{"shrinks_by_blocks", 50000, 30000},
                      Sizes{"shrinks_by_a_whole_block", 40000, 40000 - 4096},
                      Sizes{"to_nothing", 3000, 0}),
    [](const ::testing::TestParamInfo<Sizes>& info) { return std::string(info.param.name); });

TEST(MoveWithinFileTest, MovesOverlappingRangesBothWays) {
    testing::TempTree tree;
    const std::string path = tree.Path("f");
    const std::string bytes = Bytes(3u << 20, '0');
    for (const bool forwards : {true, false}) {
        testing::WriteFile(path, bytes);
        const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(fd);
        const unsigned long long from = forwards ? 1000 : 400000;
        const unsigned long long to = forwards ? 400000 : 1000;
        const unsigned long long length = (2u << 20) + 17;
        ASSERT_EQ(MoveWithinFile(fd.get(), from, to, length), 0);
        std::string expected = bytes;
        expected.replace(to, length, bytes.substr(from, length));
        EXPECT_EQ(testing::ReadFile(path), expected) << (forwards ? "towards the end" : "back");
    }
}

}  // namespace
}  // namespace velmora
