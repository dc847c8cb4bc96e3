// Perft against the published counts of move sequences.
#include <gtest/gtest.h>

#include "board/perft.h"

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
