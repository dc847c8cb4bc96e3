// The Elo estimate of a match score.
#include <gtest/gtest.h>

#include "game/elo.h"

namespace vorn {
namespace {

TEST(GameElo, KnownScoresGiveKnownDifferences) {
    EXPECT_NEAR(elodifference(0.5), 0.0, 1e-9);
    // The logistic formula 400 * log10(s / (1 - s)): 0.75 gives 400 * log10(3) = 190.8485, and
    // 0.25 the same negated.
    EXPECT_NEAR(elodifference(0.75), 190.8485, 1e-3);
    EXPECT_NEAR(elodifference(0.25), -190.8485, 1e-3);
    EXPECT_NEAR(elodifference(0.64), 99.951, 1e-3);
    // At 0 and 1 the logarithm has no finite value, so these scores and those beyond them give
    // -999 or 999.
    EXPECT_EQ(elodifference(0.0), -999.0);
    EXPECT_EQ(elodifference(1.0), 999.0);
    EXPECT_EQ(elodifference(-0.1), -999.0);
    EXPECT_EQ(elodifference(1.1), 999.0);
}

TEST(GameElo, TheIntervalComesFromTheSpreadOfTheScores) {
    const eloestimate even = estimateelo(1, 2, 1);
    EXPECT_EQ(even.games, 4);
    EXPECT_NEAR(even.score, 0.5, 1e-12);
    EXPECT_NEAR(even.elo, 0.0, 1e-9);
    // Variance (0.25 + 0 + 0 + 0.25) / 4 = 0.125, standard error 0.1768; 1.96 of these reach the
    // score 0.8465, which is 296.58.
    EXPECT_NEAR(even.low, -296.5838, 1e-3);
    EXPECT_NEAR(even.high, 296.5838, 1e-3);

    const eloestimate ahead = estimateelo(6, 3, 1);
    EXPECT_NEAR(ahead.score, 0.75, 1e-12);
    EXPECT_NEAR(ahead.elo, 190.8485, 1e-3);
    // The bounds are taken on the score, 0.75 -+ 0.2079, then converted, so they lie unevenly
    // around 190.85.
    EXPECT_NEAR(ahead.low, 29.3309, 1e-3);
    EXPECT_NEAR(ahead.high, 542.7695, 1e-3);

    // Every game won: no spread, and the difference beyond any measure.
    const eloestimate all = estimateelo(10, 0, 0);
    EXPECT_EQ(all.elo, 999.0);
    EXPECT_EQ(all.low, 999.0);
    EXPECT_EQ(all.high, 999.0);
}

}  // namespace
}  // namespace vorn
