// The pieces of vorn serve below HTTP: the status line read back, and the
// end of a game by the rules.
#include <gtest/gtest.h>

#include "interface/hostboard.h"
#include "serve/gamerules.h"
#include "serve/statusline.h"

namespace vorn::serve {
namespace {

// Feeds status texts to readstatus and compares the depth, value, bound and best line it returns,
// then puts whole games to the rules. A game is a vector of positions, oldest first: gameof builds
// it from FEN texts, and kingwalk lengthens it where a long quiet game is needed. checkgame is
// asked whether the positions follow one another, gameresult whether the game is over and why.
TEST(ServeStatusLine, TheCountersAndTheBestLineAreReadBack) {
    struct statuscase {
        const char* text;
        std::optional<int> depth;
        std::optional<int> value;
        // The sign between "value" and its number: '=', '>' or '<'. It is 0 when no value was
        // read.
        char bound;
        std::vector<std::string> pv;
    };
    // Moves lose their padding, so "4- 8" reads as 4-8, and the words after the last move stay out
    // of the line. A cut of "-nan%" must not stop the reading before pv.
    const statuscase cases[] = {
        {"depth 14/46/20.0  time 0.32s  value=2  nodes 1930340  5826kN/s  db 0% cut 94.9% pv 11-15 21-17  8-11 25-21  "
         "4- 8 23-18 ",
         14, 2, '=', {"11-15", "21-17", "8-11", "25-21", "4-8", "23-18"}},
        {"depth 3/12/5.7  time 0.00s  value>-7  nodes 192  18kN/s  db 0% cut 89.8% pv 10-15 22-18 15x22 25x18 ", 3, -7,
         '>', {"10-15", "22-18", "15x22", "25x18"}},
        {"depth 1/1/1.0  time 0.00s  value<0  nodes 8  0kN/s  db 0% cut -nan% pv 10-15 ", 1, 0, '<', {"10-15"}},
        {"depth 9/30/9.0  time 1.00s  value=1988  nodes 9  9kN/s  db 0% cut 1.0% pv  1x10x19  Vorn claims a win", 9,
         1988, '=', {"1x10x19"}},
        {"interrupt: best 11-15 value -12", std::nullopt, -12, '=', {}},
        {"book move 11-15\nsecond line", std::nullopt, std::nullopt, 0, {}},
        {"", std::nullopt, std::nullopt, 0, {}},
    };
    for (const statuscase& c : cases) {
        const statusline s = readstatus(c.text);
        EXPECT_EQ(s.depth, c.depth) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
        EXPECT_EQ(s.bound, c.bound) << c.text;
        EXPECT_EQ(s.pv, c.pv) << c.text;
    }
}

std::vector<position> gameof(std::initializer_list<const char*> texts) {
    std::vector<position> game;
    for (const char* t : texts) {
        position p;
        std::string error;
        // EXPECT does not leave the function, so a text that fails to read still adds a position
        // and the indexes keep matching the texts.
        EXPECT_TRUE(readfen(t, p, error)) << t << ": " << error;
        game.push_back(p);
    }
    return game;
}

// Extends game by a walk of two kings that never repeats a position and
// never comes to a capture, searching depth first.
bool kingwalk(std::vector<position>& game, int plies) {
    if (plies == 0) return true;
    for (const legalmove& l : legalmovelist(game.back())) {
        bool seen = false;
        // The same pieces with the other side to move are no repetition.
        for (const position& p : game) seen = seen || (p == l.after && p.color == l.after.color);
        const std::vector<legalmove> replies = legalmovelist(l.after);
        // Capturing is compulsory in checkers, so the first reply tells whether the replies are
        // captures. A position without replies would end the game early.
        if (seen || l.irreversible || replies.empty() || iscapture(replies.front().m, l.after.color)) continue;
        game.push_back(l.after);
        if (kingwalk(game, plies - 1)) return true;
        // A dead end is taken back, so a walk that fails leaves the game as it was given.
        game.pop_back();
    }
    return false;
}

TEST(ServeGameRules, FortyMovesWithoutAManMoveOrCaptureDraw) {
    std::vector<position> game = gameof({"B:WK32:BK1"});
    ASSERT_TRUE(kingwalk(game, QUIETPLIESDRAW));
    std::string error;
    EXPECT_TRUE(checkgame(game, error)) << error;
    EXPECT_EQ(gameresult(game).reason, "forty moves without a man move or capture");
    EXPECT_EQ(gameresult(game).result, "1/2-1/2");
    // The walk added exactly QUIETPLIESDRAW plies to one position; without the last of them the
    // count is one short and the game goes on.
    game.pop_back();
    EXPECT_FALSE(gameresult(game).over);
}

TEST(ServeGameRules, AManMoveStartsTheCountsAfreshAndAGapIsNamed) {
    std::vector<position> game = gameof({"B:WK32:BK1,5", "W:WK32:BK1,9"});
    std::string error;
    EXPECT_TRUE(checkgame(game, error)) << error;
    EXPECT_FALSE(gameresult(game).over);

    // From 12 to 20 is two rows, more than one man move, so no legal move joins these positions.
    // The error counts from 0, so the second one is position 1.
    std::vector<position> jump = gameof({"start", "W:W21-32:B1-11,20"});
    EXPECT_FALSE(checkgame(jump, error));
    EXPECT_NE(error.find("position 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorn::serve
