// Move texts and reading moves in standard notation.
#include <gtest/gtest.h>

#include <string>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

constexpr uint32_t sq(int n) { return 1u << squarebit(n); }

TEST(Notation, MoveTextIsFiveCharacters) {
    struct textCase {
        position p;
        move m;
        const char* text;
    };
    const textCase cases[] = {
        {startposition(), move{sq(9) | sq(14), 0, 0, 0}, " 9-14"},
        {position{0, 0, sq(22), 0, WHITE}, move{0, 0, sq(22) | sq(18), 0}, "22-18"},
        {position{sq(18), 0, sq(22), 0, WHITE}, move{sq(18), 0, sq(22) | sq(15), 0}, "22x15"},
        {position{sq(28), 0, 0, sq(1), BLACK}, move{sq(28), sq(32), 0, 0}, "28-32"},  // crowning step
        {position{sq(23), 0, sq(26), 0, BLACK}, move{sq(23), sq(30), sq(26), 0}, "23x30"},
    };
    for (const textCase& c : cases) {
        char text[MOVETEXTSIZE];
        movetext(c.m, c.p, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(Notation, ParseFindsEveryLegalMove) {
    for (const position& p : testing::randomgamepositions(40, 5)) {
        movelist list;
        const int n = testing::legalmoves(p, list);
        for (int i = 0; i < n; ++i) {
            move found{};
            const std::string text = movestring(list.moves[i], p);
            ASSERT_TRUE(parsemove(p, text, found)) << text;
            EXPECT_EQ(found, list.moves[i]) << text;
        }
    }
    move m{};
    EXPECT_FALSE(parsemove(startposition(), "9-15", m));
    EXPECT_FALSE(parsemove(startposition(), "9-", m));
    EXPECT_FALSE(parsemove(startposition(), "abc", m));
    EXPECT_FALSE(parsemove(startposition(), "99-14", m));
}

TEST(Notation, MultipleCapturePathsAreTold) {
    // The man on 1 takes 6 and then 15, landing on 19: written with its
    // landing squares or with start and end only, never stopped halfway.
    const position p{sq(1), 0, sq(6) | sq(15), 0, BLACK};
    move m{};
    ASSERT_TRUE(parsemove(p, "1x10x19", m));
    EXPECT_EQ(m.whitemen, sq(6) | sq(15));
    ASSERT_TRUE(parsemove(p, "1x19", m));
    EXPECT_FALSE(parsemove(p, "1x10", m));  // the capture must be completed
}

}  // namespace
}  // namespace vorn
