// The value of a move from the value of the position it leads to: the sign
// turns, and a win or a loss found there is one ply further off.
#include <gtest/gtest.h>

#include "search/score.h"

namespace vorn {
namespace {

TEST(Score, AMovesValueIsItsSuccessorsOnePlyFurther) {
    struct valuecase {
        int successor;
        int move;
    };
    const valuecase cases[] = {
        {-WINSCORE, WINSCORE - 1},            // the move leaves no move: a win in 1 ply
        {WINSCORE - 4, -(WINSCORE - 5)},      // a win in 4 plies there is a loss in 5 here
        {-(WINSCORE - 6), WINSCORE - 7},
        {DECIDEDSCORE, -DECIDEDSCORE},        // not decided: the sign alone
        {-DECIDEDSCORE, DECIDEDSCORE},
        {1200, -1200},                        // a database win is no count of plies
        {0, 0},
        {-37, 37},
    };
    for (const valuecase& c : cases) EXPECT_EQ(valueofmove(c.successor), c.move) << c.successor;
}

}  // namespace
}  // namespace vorn
