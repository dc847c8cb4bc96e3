// Perft against the published counts of move sequences.
#include <gtest/gtest.h>

#include "board/perft.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

constexpr uint64_t STARTCOUNTS[] = {7, 49, 302, 1469, 7361, 36768, 179740, 845931, 3963680, 18391564, 85242128};

TEST(Perft, StartPositionDepths1To11) {
    for (int d = 1; d <= 11; ++d) EXPECT_EQ(perft(startposition(), d), STARTCOUNTS[d - 1]) << "depth " << d;
}

TEST(Perft, OrderedGeneratorsCountTheSame) {
    for (int d = 1; d <= 8; ++d) EXPECT_EQ(perftwithordering(startposition(), d), STARTCOUNTS[d - 1]) << "depth " << d;
}

TEST(PerftSlow, StartPositionDepths12And13) {
    EXPECT_EQ(perft(startposition(), 12), 388623673u);
    EXPECT_EQ(perft(startposition(), 13), 1766623630u);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The fast count and the full generators agree on positions full of kings,
// where the capture paths multiply.
TEST(Perft, FastCountMatchesTheGeneratorsWithKings) {
    for (const position& p : testing::randomplacements(300, 7)) {
        ASSERT_EQ(perft(p, 3), perftwithordering(p, 3));
    }
}

TEST(Perft, NoPiecesOrNoMovesCountNothing) {
    const position nopieces{0, 0, 0xfff00000u, 0, BLACK};
    const position blocked{1u << squarebit(1), 0, (1u << squarebit(5)) | (1u << squarebit(6)) | (1u << squarebit(10)), 0, BLACK};
    for (int d = 0; d <= 4; ++d) {
        EXPECT_EQ(perft(nopieces, d), 0u);
        EXPECT_EQ(perft(blocked, d), 0u);
    }
    EXPECT_EQ(perft(startposition(), 0), 0u);
    EXPECT_EQ(perft(startposition(), -3), 0u);
}

}  // namespace
}  // namespace vorn
