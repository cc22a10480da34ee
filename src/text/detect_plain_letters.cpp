/*
 * Builds one lookup table of scores from model counts. The constructor first sorts each byte into
 * a neighbour class and a letter group, then estimates for each group and pair of neighbours the
 * probability of a lost diacritic. MarkedApart gives the starting estimate, the counts for listed
 * contexts refine it, and the result becomes a log score centred per group. These steps build on
 * one another, so their order matters.
 */
#include "text/detect_plain_letters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "text/detect_model.h"

namespace velmora::detect_model {
namespace {

// How likely a plain c, s, z or d (group 0 to 3 of kPlainOfMarked) between these two characters
// (0 to 25 a letter, 26 any other) is a letter of its group with the diacritic left off, from
// the counts of the two neighbours apart.
double MarkedApart(int group, int before, int after) {
    const auto g = static_cast<std::size_t>(group);
    const auto& count = kPlainOrMarked[g];
    // The 27 in the divisor matches the 27 neighbour classes, so an unseen neighbour still gets a
    // small share and no logarithm of zero arises.
    auto share = [](int n, int total) { return (n + kSmoothing) / (total + 27 * kSmoothing); };
    double log_odds = std::log((count[1] + kSmoothing) / (count[0] + kSmoothing));
    log_odds +=
        std::log(share(kBeforePlainOrMarked[g][1][static_cast<std::size_t>(before)], count[1]) /
                 share(kBeforePlainOrMarked[g][0][static_cast<std::size_t>(before)], count[0]));
    log_odds +=
        std::log(share(kAfterPlainOrMarked[g][1][static_cast<std::size_t>(after)], count[1]) /
                 share(kAfterPlainOrMarked[g][0][static_cast<std::size_t>(after)], count[0]));
    // The bound keeps the probability short of 1, where the later log1p(-p) would be infinite.
    log_odds = std::clamp(log_odds, -kMostMarkedOdds, kMostMarkedOdds);
    return 1 / (1 + std::exp(-log_odds));
}

}  // namespace

WithoutDiacriticsTable::WithoutDiacriticsTable() {
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        class_of[byte] = static_cast<std::uint8_t>(letter ? (c | 0x20) - 'a' : 26);
        const std::size_t group =
            letter ? kPlainOfMarked.find(static_cast<char>(c | 0x20)) : std::string_view::npos;
        group_of[byte] = static_cast<std::int8_t>(group == std::string_view::npos ? -1 : group);
    }
    // Hides the member class_of from here on. It takes only a space or a lowercase letter: 'z'
    // gives 25, a space 26.
    auto class_of = [](char c) { return c == ' ' ? 26 : c - 'a'; };
    std::array<std::array<std::array<double, 27>, 27>, 4> marked{};
    for (int group = 0; group < 4; ++group) {
        for (int before = 0; before < 27; ++before) {
            for (int after = 0; after < 27; ++after)
                marked[static_cast<std::size_t>(group)][static_cast<std::size_t>(before)]
                      [static_cast<std::size_t>(after)] = MarkedApart(group, before, after);
        }
    }
    for (const PlainOrMarkedAt& at : kPlainOrMarkedAt) {
        double& p =
            marked[kPlainOfMarked.find(at.group)][static_cast<std::size_t>(class_of(at.before))]
                  [static_cast<std::size_t>(class_of(at.after))];
        // Few observations leave p near its estimate, many outweigh it; with both counts zero it
        // stays unchanged.
        p = (at.marked + kMarkedPull * p) / (at.plain + at.marked + kMarkedPull);
    }
    for (std::size_t g = 0; g < 4; ++g) {
        for (std::size_t before = 0; before < 27; ++before) {
            // Equals log(1 + odds): p = 0.75 has odds 3 and gives log 4, about 1.386.
            for (std::size_t after = 0; after < 27; ++after)
                value[g][before][after] = -std::log1p(-marked[g][before][after]);
        }
    }
    std::array<double, 4> sum{};
    std::array<double, 4> plain{};
    for (const PlainOrMarkedAt& at : kPlainOrMarkedAt) {
        const std::size_t g = kPlainOfMarked.find(at.group);
        sum[g] += at.plain * value[g][static_cast<std::size_t>(class_of(at.before))]
                                  [static_cast<std::size_t>(class_of(at.after))];
        plain[g] += at.plain;
    }
    // Needs the finished sums, and a nonzero plain count in each group. Values 0.2 seen 3 times
    // and 1.0 seen once average 0.4, so they become -0.2 and 0.6, which weigh out to zero.
    for (std::size_t g = 0; g < 4; ++g) {
        for (auto& row : value[g]) {
            for (double& v : row)
                v -= sum[g] / plain[g];
        }
    }
}

const WithoutDiacriticsTable& WithoutDiacriticsLogs() {
    static const WithoutDiacriticsTable table;
    return table;
}

}  // namespace velmora::detect_model
