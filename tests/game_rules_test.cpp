// A game's result by the rules, on short games that end each way the rules
// know and on one that goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "game/referee.h"
#include "game/rules.h"

namespace vorn {
namespace {

// The rules of the board in vorn serve, of the match referee and of
// vorn play, with small limits where a test needs them.
gamerules boardrules() { return gamerules{}; }

// The referee's are the host kit's own.
gamerules refereerules(int plylimit) {
    gamerules rules = vorn::refereerules();
    rules.plylimit = plylimit;
    return rules;
}

gamerules selfplayrules(int plylimit) {
    return gamerules{.plylimit = plylimit, .quietlimit = 0, .repetition = false};
}

// Plays the moves (standard notation, separated by blanks) from the
// position text and answers how the game stands after them.
gameend play(const char* start, const char* moves, const gamerules& rules, gamestate& g) {
    position p{};
    std::string error;
    if (std::string(start) == "start") {
        p = startposition();
    } else {
        EXPECT_TRUE(parsepositiontext(start, p, error)) << start << ": " << error;
    }
    startgame(g, rules, p);
    std::istringstream words(moves);
    for (std::string text; words >> text;) {
        move m{};
        EXPECT_TRUE(parsemove(g.now, text, m)) << text << " in " << positiontext(g.now);
        playmove(g, m);
    }
    return gameresult(g);
}

struct rulecase {
    const char* name;
    const char* start;
    const char* moves;
    gamerules rules;
    bool over;
    const char* result;
    const char* reason;
};

// Two kings walking back and forth: 1-6 32-27 6-1 27-32 brings the first
// position back.
constexpr char SHUFFLE[] = "1-6 32-27 6-1 27-32 1-6 32-27 6-1 27-32";

const rulecase CASES[] = {
    {"the last white piece taken", "B:W18:B14", "14x23", boardrules(), true, "1-0", "white cannot move"},
    {"black has no piece", "W:W23:B18", "23x14", boardrules(), true, "0-1", "black cannot move"},
    {"white blocked", "B:W29:B25,K17", "17-22", boardrules(), true, "1-0", "white cannot move"},
    {"the third time", "B:WK32:BK1", SHUFFLE, boardrules(), true, "1/2-1/2", "threefold repetition"},
    {"the second time", "B:WK32:BK1", "1-6 32-27 6-1 27-32", boardrules(), false, "", ""},
    {"the referee counts from the position after the opening", "B:WK32:BK1", SHUFFLE, refereerules(0), false, "",
     ""},
    {"the referee's third time", "B:WK32:BK1", "1-6 32-27 6-1 27-32 1-6 32-27 6-1 27-32 1-6 32-27 6-1 27-32",
     refereerules(0), true, "1/2-1/2", "threefold repetition"},
    {"self-play knows no repetition", "B:WK32:BK1", SHUFFLE, selfplayrules(300), false, "", ""},
    {"the ply limit", "start", "11-15 23-19", refereerules(2), true, "1/2-1/2", "move limit"},
    {"one ply short of the limit", "start", "11-15", selfplayrules(2), false, "", ""},
    {"a game that goes on", "start", "11-15 23-19 8-11 22-17", boardrules(), false, "", ""},
    // After a quiet move that also leaves the other side without a move,
    // the referee finds the draw first, the board the loss.
    {"a quiet draw before the loss", "B:W29:B25,K17", "17-22",
     gamerules{.quietlimit = 1, .countfirst = false, .drawsfirst = true}, true, "1/2-1/2",
     "forty moves without a man move or capture"},
    {"the loss before a quiet draw", "B:W29:B25,K17", "17-22", gamerules{.quietlimit = 1}, true, "1-0",
     "white cannot move"},
};

TEST(GameRules, EachWayAGameEnds) {
    for (const rulecase& c : CASES) {
        gamestate g;
        const gameend end = play(c.start, c.moves, c.rules, g);
        EXPECT_EQ(end.over, c.over) << c.name;
        EXPECT_EQ(end.result, c.result) << c.name;
        EXPECT_EQ(end.reason, c.reason) << c.name;
    }
}

// Extends the game by a quiet move of the kings that comes to no position
// seen before and to no capture, searching depth first.
bool kingwalk(gamestate& g, std::vector<position>& seen, int plies) {
    if (plies == 0) return true;
    movelist list;
    const int n = legalmoves(g.now, list);
    for (int i = 0; i < n; ++i) {
        const move& m = list.moves[i];
        const position after = aftermove(g.now, m);
        bool again = false;
        for (const position& p : seen) again = again || (p == after && p.color == after.color);
        movelist replies;
        if (again || irreversiblemove(g.now, m) || legalmoves(after, replies) == 0 ||
            iscapture(replies.moves[0], after.color)) {
            continue;
        }
        const gamestate before = g;
        playmove(g, m);
        seen.push_back(after);
        if (kingwalk(g, seen, plies - 1)) return true;
        seen.pop_back();
        g = before;
    }
    return false;
}

TEST(GameRules, FortyMovesEachWithoutAManMoveOrCaptureDraw) {
    position p{};
    std::string error;
    ASSERT_TRUE(parsepositiontext("B:WK32:BK1", p, error)) << error;
    gamestate g;
    startgame(g, boardrules(), p);
    std::vector<position> seen = {p};
    ASSERT_TRUE(kingwalk(g, seen, QUIETPLIESDRAW - 1));
    EXPECT_FALSE(gameresult(g).over);
    ASSERT_TRUE(kingwalk(g, seen, 1));
    EXPECT_EQ(g.quiet, QUIETPLIESDRAW);
    EXPECT_EQ(gameresult(g).result, "1/2-1/2");
    EXPECT_EQ(gameresult(g).reason, "forty moves without a man move or capture");
}

TEST(GameRules, AManMoveOrCaptureStartsTheCountsAfresh) {
    gamestate g;
    play("B:WK32:BK1,5", "1-6 32-27 6-1 27-32 1-6 32-27 6-1 27-32", gamerules{}, g);
    EXPECT_EQ(g.quiet, 8);
    // The man's move: no position before it can come again.
    position p = g.now;
    move m{};
    ASSERT_TRUE(parsemove(p, "5-9", m));
    EXPECT_TRUE(irreversiblemove(p, m));
    playmove(g, m);
    EXPECT_EQ(g.quiet, 0);
    EXPECT_EQ(g.plies, 9);
    EXPECT_EQ(g.seen.size(), 1u);
    EXPECT_FALSE(gameresult(g).over);
}

}  // namespace
}  // namespace vorn
