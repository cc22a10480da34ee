#include <gtest/gtest.h>

#include "run/run_controller.h"

namespace velmora {
namespace {

TEST(FormatByteCountTest, FillsThePatternFromTheRight) {
    const std::pair<long long, const char*> cases[] = {
        {0, "  0"},
        {2, "  2"},
        {99, "  99"},
        {100, "  100"},
        {999, "  999"},
        {1000, " 1 000"},
        {1234, " 1 234"},
        {99999, " 99 999"},
        {123456, " 123 456"},
        {1234567, "1 234 567"},
        {12345678, "12 345 678"},
        {1234567890, "1234 567 890"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatByteCount(value), text) << value;
}

}  // namespace
}  // namespace velmora
