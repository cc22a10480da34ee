// The name of a row of a parameterised test, made from its label: each run of characters other
// than ASCII letters and digits becomes one underscore, so that "terminal: d" is terminal_d and the
// CTest name of the row stays the same from build to build.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmora::testing {

inline std::string CaseName(std::string_view label) {
    std::string name;
    bool gap = false;
    for (const char c : label) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? std::string("none") : name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `label`.
struct ByLabel {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.label);
    }
};

}  // namespace velmora::testing
