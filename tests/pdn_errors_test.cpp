// What the PDN reader says about a game it cannot read as written: the
// game by its number, Event and players, the move by its number and side,
// its text and why; and its warnings. The rest of the text is still read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pdn.h"

namespace vorn {
namespace {

// Feeds PDN texts straight to readpdn and checks the records that come back, without running the
// program. A table pairs one faulty text per kind of problem with the full message that
// problemmessage builds from the game and its first problem. The tests after it look at what
// survives a fault: the moves already read, the start position, the numbering and the games that
// follow. Throughout, an error makes a game unsound, while a warning leaves it sound.
struct problemcase {
    // Names the case in a failure's trace; nothing is compared with it.
    const char* kind;
    const char* text;
    const char* message;  // the first problem of the first game, in full
    // True for an error, false for a warning. It also decides whether the game is expected to be
    // sound.
    bool error;
};

// The move number in a message comes from the position in the game, not from the text: 23x14
// stands without a number after 5. 14-18 and is reported as 5... 23x14. In the side line (23-18
// 18-14) the first move replaces White's 23-19, so 18-14 falls to Black as move 2. A capture cut
// short is answered with its full path, 9x18x27 for 9x18. Between two men on one path, 7x16x23
// fails where the jumps have ended, while 7x16x24 fails where another jump was open, so that
// message lists the capture.
constexpr problemcase PROBLEMS[] = {
    {"no piece on the start square", "[Event \"Club\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n\n1. 11-15 23-19 2. 18-22 *",
     "game 1 (Club: Smith - Jones): 2. 18-22: no piece on 18 (line 5)", true},
    {"a capture is compulsory", "[FEN \"W:W23,28:B14,19\"]\n1... 28-24 *",
     "game 1: 1... 28-24: a capture is compulsory: 23x16 (line 2)", true},
    {"a capture is compulsory, two of them", "[FEN \"W:W23,27:B18,19\"]\n1... 27-24 *",
     "game 1: 1... 27-24: a capture is compulsory: 23x16, 23x14 (line 2)", true},
    {"a capture taken to its end", "[FEN \"B:W14,23,30,31,32:B9,1,2\"]\n1. 9x18 *",
     "game 1: 1. 9x18: the capture must be taken to its end: 9x18x27 (line 2)", true},
    {"White's move by its number",
     "1. 11-15 23-19 2. 8-11 22-17 3. 9-14 27-23 4. 5-9 17-13 5. 14-18\n 23x14 9x27 32x23 *",
     "game 1: 5... 23x14: the capture must be taken to its end: 23x14x5 (line 2)", true},
    {"a capture with a landing square past its end", "[FEN \"B:W11,30:B7\"]\n1. 7x16x23 *",
     "game 1: 1. 7x16x23: 7x16 ends on 16: there is no jump from 16 to 23 (line 2)", true},
    {"a capture that leaves its way", "[FEN \"B:W11,19,20:B7\"]\n1. 7x16x24 *",
     "game 1: 1. 7x16x24: there is no jump from 16 to 24 (after 7x16); the captures are 7x16x23 (line 2)", true},
    {"a king's loop both ways round, each by its landing squares", "[FEN \"B:W15,16,23,24:BK11,10\"]\n1. 10-14 *",
     "game 1: 1. 10-14: a capture is compulsory: 10x28, 10x26, 11x18x27x20x11, 11x20x27x18x11 (line 2)", true},
    {"the other side's piece", "1. 22-18 *", "game 1: 1. 22-18: the piece on 22 is White's, and Black is to move (line 1)",
     true},
    {"a square that is taken", "1. 11-15 23-19 2. 15-19 *", "game 1: 2. 15-19: square 19 is not empty (line 1)", true},
    {"a man moving backwards", "[FEN \"B:W32:B14\"]\n1. 14-9 *", "game 1: 1. 14-9: a man does not move backwards (line 2)",
     true},
    {"a step that is no step", "1. 11-20 *", "game 1: 1. 11-20: the piece on 11 cannot move to 20 (line 1)", true},
    {"a capture with nothing to take", "1. 11x18 *", "game 1: 1. 11x18: there is nothing to capture from 11 (line 1)",
     true},
    {"no such square", "1. 11-35 *", "game 1: 1. 11-35: there is no square 35 (line 1)", true},
    {"a word that is no move", "1. 11-15 hello *", "game 1: 1... hello: not a move (line 1)", true},
    {"a mark that is none", "1. 11-15!!! *", "game 1: 1. 11-15: \"!!!\" is not a move strength mark (line 1)", true},
    {"a NAG before any move", "$1 1. 11-15 *", "game 1: the NAG $1 comes before any move (line 1)", true},
    {"a NAG without its number", "1. 11-15 $x *", "game 1: \"$x\" is not a NAG ($ and a number) (line 1)", true},
    {"a move after the game's end", "[FEN \"W:W29:B22,25\"]\n1... 29-25 *",
     "game 1: 1... 29-25: White has no move: the game is over (line 2)", true},
    {"a side line checked from its start",
     "[Event \"e\"]\n1. 11-15 23-19 (23-18 18-14) 2. 8-11 *",
     "game 1 (e): 2. 18-14 in a side line: the piece on 18 is White's, and Black is to move (line 2)", true},
    {"a side line before any move", "(1. 11-15) 1. 9-13 *", "game 1: a side line ( before the first move of its line (line 1)",
     true},
    {"a side line never closed", "1. 11-15 (9-13 22-18", "game 1: a side line ( is never closed (line 1)", true},
    {"a side line open at the next game", "1. 11-15 (9-13\n[Event \"next\"] *",
     "game 1: a side line ( is not closed before the next game (line 2)", true},
    {"a ) without its (", "1. 11-15 ) *", "game 1: a ) without its ( (line 1)", true},
    {"a result inside a side line", "1. 11-15 (9-13 1-0) *", "game 1: the result 1-0 inside a side line (line 1)", true},
    {"a comment never closed", "1. 11-15 {open\n\n", "game 1: a comment { that is never closed (line 1)", true},
    {"a } without its {", "1. 11-15 } *", "game 1: a } without its { (line 1)", true},
    {"another game type", "[Event \"Dames\"]\n[GameType \"20\"]\n1. 32-28 *",
     "game 1 (Dames): GameType 20 (international draughts) is not read: only 21, English checkers, whose rules "
     "these are (line 1)",
     true},
    {"an unknown game type", "[GameType \"99\"]\n1. 11-15 *",
     "game 1: GameType 99 is not read: only 21, English checkers, whose rules these are (line 1)", true},
    {"a FEN that is no position", "[Event \"e\"]\n[FEN \"B:W33:B1\"]\n1. 9-13 *",
     "game 1 (e): bad FEN \"B:W33:B1\": \"33\" in white's list is not a square number 1..32 (or a range of them) "
     "(line 2)",
     true},
    {"a tag without a value", "[Event]\n1. 11-15 *", "game 1: the tag [Event] has no value in quotes (line 1)", true},
    {"a tag without its ]", "[Event \"e\"\n1. 11-15 *", "game 1: the tag [Event] does not end with ] (line 1)", true},
    {"a tag value without its closing quote", "[Event \"e]\n1. 11-15 *",
     "game 1: the value of the tag [Event] has no closing quote (line 1)", true},
    {"the Result tag against the movetext", "[Result \"1-0\"]\n1. 11-15 0-1",
     "game 1: warning: the Result tag says 1-0 (a win for Black), the moves end with 0-1 (a win for White) (line 2)",
     false},
    {"a Result tag that is no result", "[Result \"won\"]\n1. 11-15 *",
     "game 1: warning: the Result tag \"won\" is not a result (line 1)", false},
    {"a result against the final position", "[FEN \"B:W29:B21,22\"]\n1. 21-25 1/2-1/2",
     "game 1: warning: the game ends with 1/2-1/2 (a draw), but White cannot move and has lost (line 2)", false},
    {"SetUp without a FEN", "[SetUp \"1\"]\n1. 11-15 *",
     "game 1: warning: SetUp 1 without a FEN tag: the moves start from the start position (line 1)", false},
};

TEST(PdnErrors, EachKindHasItsMessage) {
    for (const problemcase& c : PROBLEMS) {
        // The rows share the checks below, so without the trace a failure would not tell which
        // text it came from.
        SCOPED_TRACE(c.kind);
        const std::vector<pdnrecord> games = readpdn(c.text);
        // Guards games[0]. A failed ASSERT leaves the whole test, so the rows after it are not
        // tried.
        ASSERT_FALSE(games.empty());
        // Some texts hold a second game, such as the side line left open at the next Event tag;
        // the problem is expected in the game where the side line began.
        const pdnrecord& g = games[0];
        ASSERT_FALSE(g.problems.empty());
        // Problems are kept in a list and just the first is compared, so a row's text must meet
        // its intended fault before any other.
        EXPECT_EQ(problemmessage(g, g.problems[0]), c.message);
        EXPECT_EQ(g.problems[0].error, c.error);
        // For a warning row this also rules out an error further down the list, since one would
        // make the game unsound.
        EXPECT_EQ(g.sound, !c.error);
    }
}

// The moves before an error are kept; the game's result and the games after
// it are still read.
TEST(PdnErrors, TheReadingGoesOnAfterAnError) {
    // Five games: one good, one with an illegal move, one without tags, one whose side line is
    // never closed, and one good again. The third can only be told apart by the 0-1 that ends the
    // second, so that result must still close a game whose moves are no longer played.
    const std::vector<pdnrecord> games = readpdn(
        "[Event \"one\"]\n1. 11-15 23-19 1-0\n\n"
        "[Event \"two\"]\n1. 11-15 23-19 2. 18-22 (9-13) 22-17 {not read} 0-1\n\n"
        "1. 9-13 22-18 1/2-1/2\n"
        "[Event \"four\"]\n1. 11-15 (22-18 *\n"
        "[Event \"five\"]\n1. 11-15 *\n");
    ASSERT_EQ(games.size(), 5u);
    EXPECT_TRUE(games[0].sound);
    EXPECT_FALSE(games[1].sound);
    // 11-15 and 23-19 are kept; the refused text goes to illegal and not into moves.
    EXPECT_EQ(games[1].moves.size(), 2u);
    EXPECT_EQ(games[1].illegal, "18-22");
    // The side line, 22-17 and the comment after 18-22 add no further problems, so one wrong move
    // does not set off a chain of messages.
    EXPECT_EQ(games[1].problems.size(), 1u);
    // The 0-1 in the text is not recorded as the end of the moves, because it follows a move that
    // could not be played.
    EXPECT_EQ(games[1].endresult, "");
    EXPECT_TRUE(games[2].sound);
    EXPECT_EQ(games[2].moves.size(), 2u);
    // There is no Result tag here, so the result comes from the movetext.
    EXPECT_EQ(recordresult(games[2]), "1/2-1/2");
    // The Event tag of the next game ends this one although its side line is open. Otherwise the
    // fifth game would be swallowed and the count of 5 would fail.
    EXPECT_FALSE(games[3].sound);
    EXPECT_TRUE(games[4].sound);
    // Numbers start at 1 and bad games use theirs up, so a message points to the game's place in
    // the text.
    EXPECT_EQ(games[4].number, 5);
}

// A FEN that cannot be read is an error; the moves are still replayed, from
// the start position.
TEST(PdnErrors, ABadFenLeavesTheStartPosition) {
    const std::vector<pdnrecord> games = readpdn("[FEN \"X\"]\n1. 9-13 21-17 1/2-1/2\n");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_FALSE(games[0].sound);
    // The reason is kept in fenerror as well, apart from the list of problems.
    EXPECT_FALSE(games[0].fenerror.empty());
    EXPECT_TRUE(games[0].first == startposition());
    // 9-13 and 21-17 are both legal from the start position, so two kept moves show that the
    // replay really began there.
    EXPECT_EQ(games[0].moves.size(), 2u);
}

// An unfinished game and a game without a result are fine.
TEST(PdnErrors, AnUnfinishedGameIsFine) {
    // The three texts are a game marked unfinished in both tag and moves, moves that just stop,
    // and a Result tag with no moves. The last shows that one tag is enough to make a game.
    for (const char* text : {"[Event \"e\"]\n[Result \"*\"]\n1. 11-15 *", "1. 11-15 23-19", "[Result \"*\"]\n"}) {
        const std::vector<pdnrecord> games = readpdn(text);
        ASSERT_EQ(games.size(), 1u) << text;
        EXPECT_TRUE(games[0].sound) << text;
        // This asks for more than sound does: a warning would leave the game sound but still stand
        // in the list.
        EXPECT_TRUE(games[0].problems.empty()) << text;
    }
}

}  // namespace
}  // namespace vorn
