// The fast tag stripper against the plain one, byte for byte, on pieces full of markers.
#include <gtest/gtest.h>

#include <string>

#include "random_text.h"
#include "text/strip_tags.h"

namespace velmora {
namespace {

TEST(StripTagsDifferential, RandomPiecesRichInMarkers) {
    testing::RandomText random(3141);
    const std::vector<std::string> extra{
        "<", ">", "<<", ">>", "<b>", "</p>", "<!-- > -->", "<a href=\"x>y\">", "&lt;", "\r\n"};
    for (int round = 0; round < 4000; ++round) {
        const int kind = random.Uniform(0, 99);
        const std::size_t length = kind < 5 ? 0
                                   : kind < 90
                                       ? static_cast<std::size_t>(random.Uniform(1, 120))
                                       : static_cast<std::size_t>(random.Uniform(120, 17000));
        const std::string piece = random.Piece(length, extra);
        ASSERT_EQ(StripTags(piece), StripTagsPlain(piece)) << "round " << round;
    }
}

TEST(StripTagsDifferential, MarkersAtEveryPositionOfAShortPiece) {
    // Every piece of up to 7 bytes over "<", ">" and "x": all placements of the markers.
    const std::string bytes = "<>x";
    for (int length = 0; length <= 7; ++length) {
        int total = 1;
        for (int i = 0; i < length; ++i)
            total *= 3;
        for (int code = 0; code < total; ++code) {
            std::string piece;
            for (int i = 0, rest = code; i < length; ++i, rest /= 3)
                piece += bytes[static_cast<std::size_t>(rest % 3)];
            ASSERT_EQ(StripTags(piece), StripTagsPlain(piece)) << piece;
        }
    }
}

}  // namespace
}  // namespace velmora
