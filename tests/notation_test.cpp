// Move texts and reading moves in standard notation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/captures.h"
#include "board/fen.h"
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
        const int n = legalmoves(p, list);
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

// A king capture all the way round comes back to its start and has no own
// mask: it is named after the king that makes it, whatever other king stands
// near the pieces it takes, and its path runs through every landing square.
TEST(Notation, LoopCapturesAreNamedAfterTheirKing) {
    struct loopcase {
        const char* fen;
        const char* text;
    };
    const loopcase cases[] = {
        {"B:W15,16,23,24:BK11", "11x11"},
        {"B:W15,16,23,24:BK11,K12", "11x11"},  // the king on 12 touches 16, but cannot go round
        {"B:W15,16,23,24:BK11,K1", "11x11"},
    };
    for (const loopcase& c : cases) {
        position p{};
        std::string error;
        ASSERT_TRUE(parsepositiontext(c.fen, p, error)) << error;
        movelist list;
        const int n = legalmoves(p, list);
        int loops = 0;
        for (int i = 0; i < n; ++i) {
            const move& m = list.moves[i];
            if (signature(m, p.color) != 0) continue;
            ++loops;
            EXPECT_EQ(movestring(m, p), c.text) << c.fen;
            std::vector<int> path;
            ASSERT_TRUE(capturepath(p, m, path)) << c.fen;
            ASSERT_EQ(path.size(), 5u) << c.fen;
            EXPECT_EQ(path.front(), path.back());
            EXPECT_EQ(squarenumber(path.front()), 11);
            move parsed{};
            EXPECT_TRUE(parsemove(p, c.text, parsed) && parsed == m) << c.fen;
        }
        EXPECT_EQ(loops, 2) << c.fen << ": the loop both ways round";
    }
}

// Every legal move has a text that reads back as exactly that move: a step
// and a single jump by their two squares, a longer capture by its landing
// squares, and by start and end alone when no other move has them.
TEST(Notation, EveryMoveReadsBackFromItsFullText) {
    std::vector<position> positions = testing::randomplacements(3000, 12);
    position loop{};
    std::string error;
    ASSERT_TRUE(parsepositiontext("B:W6,7,8,14,15,16,22,24,26:BK1,K2,K10", loop, error)) << error;
    positions.push_back(loop);
    int shared = 0;  // moves whose start and end another move has too
    for (const position& p : positions) {
        movelist list;
        const int n = legalmoves(p, list);
        for (int i = 0; i < n; ++i) {
            const move& m = list.moves[i];
            std::vector<int> path;
            std::string full = movestring(m, p);
            if (capturepath(p, m, path)) {
                full.clear();
                for (int bit : path) {
                    if (!full.empty()) full += 'x';
                    full += std::to_string(squarenumber(bit));
                }
            }
            move back{};
            ASSERT_TRUE(parsemove(p, full, back)) << full << " in " << positiontext(p);
            EXPECT_EQ(back, m) << full << " in " << positiontext(p);
            int same = 0;
            for (int k = 0; k < n; ++k) same += movestring(list.moves[k], p) == movestring(m, p) && !(list.moves[k] == m);
            if (same != 0) ++shared;
        }
    }
    EXPECT_GT(shared, 0) << "the positions hold no move whose start and end another move shares";
}

// In this position the king on 10 has the single jump 10x17 and a loop
// round four men that ends on 17 as well: the two squares name the jump.
TEST(Notation, ASingleJumpIsNotTakenForALoopWithItsSquares) {
    position p{};
    std::string error;
    ASSERT_TRUE(parsepositiontext("B:W6,7,8,14,15,16,22,24,26:BK1,K2,K10", p, error)) << error;
    struct textcase {
        const char* text;
        int taken;  // pieces the move read takes, 0 when the text is refused
    };
    const textcase cases[] = {{"10x17", 1}, {"10x19x12x3x10x17", 5}, {"10x14x17", 0}, {"10x19x17", 0}};
    for (const textcase& c : cases) {
        move m{};
        const bool read = parsemove(p, c.text, m);
        EXPECT_EQ(read, c.taken != 0) << c.text;
        if (read) {
            EXPECT_EQ(popcount(m.whitemen | m.whitekings), c.taken) << c.text;
        }
    }
}

TEST(Notation, CapturePathsFollowEveryJump) {
    struct pathcase {
        position p;
        move m;
        std::vector<int> squares;
    };
    const pathcase cases[] = {
        {position{sq(1), 0, sq(6) | sq(15), 0, BLACK}, move{sq(1) | sq(19), 0, sq(6) | sq(15), 0}, {1, 10, 19}},
        {position{sq(18), 0, sq(22), 0, WHITE}, move{sq(18), 0, sq(22) | sq(15), 0}, {22, 15}},
        {position{sq(23), 0, sq(26), 0, BLACK}, move{sq(23), sq(30), sq(26), 0}, {23, 30}},  // crowns and stops
    };
    for (const pathcase& c : cases) {
        std::vector<int> path;
        ASSERT_TRUE(capturepath(c.p, c.m, path));
        std::vector<int> squares;
        for (int bit : path) squares.push_back(squarenumber(bit));
        EXPECT_EQ(squares, c.squares);
    }
    std::vector<int> path{1, 2};
    EXPECT_FALSE(capturepath(startposition(), move{sq(9) | sq(14), 0, 0, 0}, path));
    EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace vorn
