// The PDN reader, one text per feature of the files players keep: the tags,
// the lines with their marks, NAGs, comments and side lines, and the result
// each must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "game/pdn.h"
#include "tests/pdntestlines.h"

namespace vorn {
namespace {

using testing::linetext;
using testing::tagstext;

// Each text goes through readpdn, and the records that come back are turned into plain strings by
// tagstext, positiontext and linetext, so one comparison can cover a whole tag list or a tree of
// side lines. A table holds one row per feature and a single loop checks them all. The tests after
// it look at what the table cannot show: the notes about miswritten signs, the fields kept as raw
// text, the names of games and the meaning of result strings. No test depends on another.
struct featurecase {
    const char* feature;
    const char* text;
    // A text must split into exactly this many games. A comment left over after the last result
    // must not add one, while a section of tags without moves does count.
    size_t games;        // the games the text holds
    size_t game;         // the one checked, from 0
    // Values are given with their escapes undone, so an escaped quote in the file is a plain quote
    // here. The pairs keep the file's order, and no semicolon follows the last one.
    const char* tags;    // its tags: "Name=value;..."
    const char* first;   // its first position, "start" for the start
    // The moves are spelled from the parsed move and not copied from the text. The row that writes
    // 11x15 and 10-17 therefore expects 11-15 and 10x17, and 9x18x27 is expected as 9x27.
    const char* line;    // its main line, side lines in parentheses
    // This is the result after tag and movetext have been weighed: a text that stops at 11-15
    // under a Result tag of 1/2-1/2 expects 1/2-1/2.
    const char* result;  // its result (recordresult)
};

// The row whose games are separated by results has the numbers 2 and 1: two games must be found
// and the second, with 9-13 and 0-1, is the one compared. A new feature needs only a new row, as
// long as its game index stays below its game count.
constexpr featurecase FEATURES[] = {
    {"tag values with escapes", "[Event \"Club \\\"final\\\"\"]\n[Site \"C:\\\\games\"]\n\n1. 11-15 *", 1, 0,
     "Event=Club \"final\";Site=C:\\games", "start", "11-15", "*"},
    {"tags in any number and order", "[Result \"0-1\"] [White \"W\"]\n[Round \"3\"][Black \"B\"]\n1. 11-15 0-1", 1, 0,
     "Result=0-1;White=W;Round=3;Black=B", "start", "11-15", "0-1"},
    {"a game without tags", "1. 11-15 23-19 2. 8-11 *", 1, 0, "", "start", "11-15 23-19 8-11", "*"},
    {"games separated by their results", "1. 11-15 1-0 1. 9-13 0-1\n", 2, 1, "", "start", "9-13", "0-1"},
    {"games separated by a new tag section", "[Event \"a\"]\n1. 11-15\n[Event \"b\"]\n1. 9-13 *", 2, 0, "Event=a",
     "start", "11-15", "*"},
    {"the Result tag stands for a missing movetext result", "[Result \"1/2-1/2\"]\n1. 11-15", 1, 0,
     "Result=1/2-1/2", "start", "11-15", "1/2-1/2"},
    {"GameType 21", "[GameType \"21\"]\n1. 11-15 *", 1, 0, "GameType=21", "start", "11-15", "*"},
    {"GameType 21 with its board fields", "[GameType \"21,B,8,8,N1,0\"]\n1. 11-15 *", 1, 0,
     "GameType=21,B,8,8,N1,0", "start", "11-15", "*"},
    {"FEN with ranges, kings, a trailing dot, White to move, and SetUp",
     "[SetUp \"1\"]\n[FEN \"W:W18,K30:B1-3,K9.\"]\n\n1... 18-14 2. 9x18 *", 1, 0, "SetUp=1;FEN=W:W18,K30:B1-3,K9.",
     "W:W18,K30:B1,2,3,K9", "18-14 9x18", "*"},
    {"FEN without SetUp, the lists in either order", "[FEN \"B:B1-12:W21-32\"]\n1. 11-15 *", 1, 0,
     "FEN=B:B1-12:W21-32", "start", "11-15", "*"},
    {"move numbers 1. and 1..., also joined to the move", "1. 11-15 1... 23-19 2.8-11 2...22-17 *", 1, 0, "", "start",
     "11-15 23-19 8-11 22-17", "*"},
    {"moves with - or x, either one for a capture", "1. 11x15 23-19 2. 8-11 22-17 3. 9-13 17-14 4. 10-17 21x14 *", 1,
     0, "", "start", "11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14", "*"},
    {"a capture by its two ends", "[FEN \"B:W14,23,30,31,32:B9,1,2\"]\n1. 9x27 *", 1, 0,
     "FEN=B:W14,23,30,31,32:B9,1,2", "B:W14,23,30,31,32:B1,2,9", "9x27", "*"},
    {"a capture by every landing square", "[FEN \"B:W14,23,30,31,32:B9,1,2\"]\n1. 9x18x27 *", 1, 0,
     "FEN=B:W14,23,30,31,32:B9,1,2", "B:W14,23,30,31,32:B1,2,9", "9x27", "*"},
    {"move strength marks on the move and apart", "1. 11-15! 23-19? 2. 8-11!! 22-17 ?? 3. 9-13!? 17-14 ?! *", 1, 0,
     "", "start", "11-15! 23-19? 8-11!! 22-17?? 9-13!? 17-14?!", "*"},
    {"NAGs kept with their move", "1. 11-15 $1 23-19 $2 $14 2. 8-11$3 *", 1, 0, "", "start",
     "11-15 $1 23-19 $2 $14 8-11 $3", "*"},
    {"a comment in braces across lines", "1. 11-15 {a comment\n   across   lines} 23-19 *", 1, 0, "", "start",
     "11-15 {a comment across lines} 23-19", "*"},
    {"a comment before the first move", "[Event \"e\"]\n{Played in the club.} 1. 11-15 *", 1, 0, "Event=e", "start",
     "{Played in the club.} 11-15", "*"},
    {"a ; comment to the end of the line", "1. 11-15 ; the usual start (23-19 is next)\n 23-19 *", 1, 0, "", "start",
     "11-15 {the usual start (23-19 is next)} 23-19", "*"},
    {"% escape lines", "% made by hand 1. 9-13\n1. 11-15 23-19\n%another\n2. 8-11 *", 1, 0, "", "start",
     "11-15 23-19 8-11", "*"},
    {"a side line", "1. 11-15 23-19 (22-18 15x22 25x18) 2. 8-11 *", 1, 0, "", "start",
     "11-15 23-19 (22-18 15x22 25x18) 8-11", "*"},
    {"side lines nested, with their comments", "1. 11-15 (9-13 {also good} 22-18 (23-19 5-9)) 23-19 *", 1, 0, "",
     "start", "11-15 (9-13 {also good} 22-18 (23-19 5-9)) 23-19", "*"},
    {"two side lines for one move", "1. 11-15 23-19 (22-18) (24-20) 2. 8-11 *", 1, 0, "", "start",
     "11-15 23-19 (22-18) (24-20) 8-11", "*"},
    {"the result 1-0", "1. 11-15 1-0", 1, 0, "", "start", "11-15", "1-0"},
    {"the result 0-1", "1. 11-15 0-1", 1, 0, "", "start", "11-15", "0-1"},
    {"the result 1/2-1/2", "1. 11-15 1/2-1/2", 1, 0, "", "start", "11-15", "1/2-1/2"},
    {"the result *", "1. 11-15 *", 1, 0, "", "start", "11-15", "*"},
    {"the result 2-0", "1. 11-15 2-0", 1, 0, "", "start", "11-15", "2-0"},
    {"the result 0-2", "1. 11-15 0-2", 1, 0, "", "start", "11-15", "0-2"},
    {"the result 1-1", "1. 11-15 1-1", 1, 0, "", "start", "11-15", "1-1"},
    {"the result 0-0", "1. 11-15 0-0", 1, 0, "", "start", "11-15", "0-0"},
    {"a byte-order mark and Windows line ends", "\xEF\xBB\xBF[Event \"e\"]\r\n\r\n1. 11-15 *\r\n", 1, 0, "Event=e",
     "start", "11-15", "*"},
    {"a game of tags alone", "[Event \"e\"]\n[Result \"1-0\"]\n", 1, 0, "Event=e;Result=1-0", "start", "", "1-0"},
    {"a comment between games goes with the next", "1. 11-15 * {between}\n\n1. 9-13 *", 2, 1, "", "start",
     "{between} 9-13", "*"},
    {"a comment after the last game is no game", "1. 11-15 * {the end}\n", 1, 0, "", "start", "11-15", "*"},
};

// Every row runs through the same checks, and the trace names the feature in each failure message,
// since the line number alone would not tell the rows apart.
TEST(PdnRead, EachFeatureGivesItsGame) {
    for (const featurecase& c : FEATURES) {
        SCOPED_TRACE(c.feature);
        const std::vector<pdnrecord> games = readpdn(c.text);
        // This has to be an ASSERT because the next line indexes the vector. A wrong count ends
        // the whole test, so later rows are not tried.
        ASSERT_EQ(games.size(), c.games);
        const pdnrecord& g = games[c.game];
        for (const pdnproblem& p : g.problems) {
            // Notes are let through because the row that mixes - and x is expected to cause one;
            // any other problem fails the row.
            if (!p.note) ADD_FAILURE() << problemmessage(g, p);
        }
        EXPECT_TRUE(g.sound);
        // Games are numbered from 1 in the file while the table counts from 0, so index 1 must
        // carry number 2.
        EXPECT_EQ(g.number, static_cast<int>(c.game) + 1);
        EXPECT_EQ(tagstext(g), c.tags);
        EXPECT_EQ(std::string(c.first) == "start" ? "start" : positiontext(g.first), c.first);
        // linetext replays the line from the first position. It prints the side lines of a move
        // before playing that move, so in 23-19 (22-18 15x22 25x18) the move 22-18 is spelled from
        // the position in which 23-19 was played.
        EXPECT_EQ(linetext(g.line, g.first), c.line);
        EXPECT_EQ(recordresult(g), c.result);
        EXPECT_EQ(g.moves.size(), g.line.moves.size());
    }
}

// A step written with 'x' and a capture written with '-' are read as the
// moves they name, and the game says so in one note however many there are.
TEST(PdnRead, MovesWrittenWithTheOtherSignGetOneNote) {
    struct signcase {
        const char* text;
        // Only the start of the note is given, so a row may leave out the rest of the sentence.
        const char* note;  // the note's text, empty for none
    };
    // With several miswritten moves the note names the first: 23x19 and 8x11 give one note about
    // 23x19. This holds across both kinds too, as 11x15 followed by 15-22 is reported for 11x15
    // alone. Moves in side lines count as well, and the note then says where the move stands.
    const signcase cases[] = {
        {"1. 11-15 23-19 2. 8-11 22-17 *", ""},
        {"1. 11x15 23-19 *", "1. 11x15: a step written as a capture, read as the step"},
        {"1. 11-15 23x19 2. 8x11 *", "1... 23x19: a step written as a capture, read as the step"},
        {"1. 11-15 22-18 2. 15-22 *", "2. 15-22: a capture written with a dash, read as the capture"},
        {"1. 11x15 22-18 2. 15-22 25x18 *", "1. 11x15: a step written as a capture"},
        {"[FEN \"B:W14,23,30,31,32:B9,1,2\"]\n1. 9-18-27 *", "1. 9-18-27: a capture written with a dash"},
        {"[FEN \"B:W14,23,30,31,32:B9,1,2\"]\n1. 9x18x27 *", ""},
        {"1. 11-15 (11x16 24-20) 23-19 *", "1. 11x16 in a side line: a step written as a capture"},
    };
    for (const signcase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<pdnrecord> games = readpdn(c.text);
        ASSERT_EQ(games.size(), 1u);
        const pdnrecord& g = games[0];
        EXPECT_TRUE(g.sound);
        int notes = 0;
        for (const pdnproblem& p : g.problems) {
            // A miswritten sign must never be raised to an error, because the move is still
            // understood and the game stays sound.
            EXPECT_FALSE(p.error) << p.text;
            if (!p.note) continue;
            ++notes;
            // rfind with position 0 can match only at the beginning, which makes this a prefix
            // test. An empty expected note would match any text, so the count after the loop is
            // what catches an unwanted note.
            EXPECT_EQ(p.text.rfind(c.note, 0), 0u) << p.text;
            EXPECT_NE(problemmessage(g, p).find(": note: "), std::string::npos);
        }
        // The first character of the expected note is zero when the string is empty, so such a row
        // wants no notes and the others want exactly one.
        EXPECT_EQ(notes, *c.note ? 1 : 0);
    }
}

// The reader's record of a game: the moves list is the main line's, the
// result as the movetext gives it, the FEN as the tag has it.
TEST(PdnRead, TheRecordKeepsWhatTheTextSays) {
    const std::vector<pdnrecord> games =
        readpdn("[Result \"2-0\"]\n[FEN \"W:W18,K30:B1-3,K9.\"]\n\n1... 18-14 (30-26) 2. 9x18 1-0\n");
    ASSERT_EQ(games.size(), 1u);
    const pdnrecord& g = games[0];
    // Both spellings are kept apart and unchanged, although both mean that Black won; agreement is
    // judged by outcome and not by text.
    EXPECT_EQ(g.tagresult, "2-0");
    EXPECT_EQ(g.endresult, "1-0");
    // The range and the trailing dot survive, so this is the tag's own text and not one rebuilt
    // from the position.
    EXPECT_EQ(g.fen, "W:W18,K30:B1-3,K9.");
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so index 0 is valid there.
    EXPECT_TRUE(g.problems.empty()) << g.problems[0].text;  // 2-0 and 1-0 agree
    ASSERT_EQ(g.moves.size(), 2u);
    EXPECT_EQ(g.firstline, 1);
    // Side lines are included in this count: 18-14 and 9x18 make two, and 30-26 makes three.
    EXPECT_EQ(recordplies(g.line), 3);
    EXPECT_EQ(gamename(g), "game 1");
}

// A lone * is enough to end a game without moves, so four games fit in three lines of text. Black
// is named before White. When only one player is known the other becomes a question mark, and an
// Event of "?" is treated as absent.
TEST(PdnRead, AGameIsNamedByItsEventAndPlayers) {
    const std::vector<pdnrecord> games = readpdn(
        "[Event \"Club final\"][Black \"Smith\"][White \"Jones\"] *\n[Black \"Smith\"] *\n[Event \"Open\"] *\n"
        "[Event \"?\"][White \"Jones\"] *\n");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(gamename(games[0]), "game 1 (Club final: Smith - Jones)");
    EXPECT_EQ(gamename(games[1]), "game 2 (Smith - ?)");
    EXPECT_EQ(gamename(games[2]), "game 3 (Open)");
    EXPECT_EQ(gamename(games[3]), "game 4 (? - Jones)");
}

// The left number is Black's score, so 1-0 and 2-0 are Black's wins. 0-0 is neither a draw nor
// unfinished but an outcome of its own, and a score outside the known forms, such as 1-2, gives
// notaresult.
TEST(PdnRead, ResultFormsStandForTheirOutcomes) {
    EXPECT_EQ(resultoutcome("1-0"), pdnoutcome::blackwins);
    EXPECT_EQ(resultoutcome("2-0"), pdnoutcome::blackwins);
    EXPECT_EQ(resultoutcome("0-1"), pdnoutcome::whitewins);
    EXPECT_EQ(resultoutcome("0-2"), pdnoutcome::whitewins);
    EXPECT_EQ(resultoutcome("1/2-1/2"), pdnoutcome::draw);
    EXPECT_EQ(resultoutcome("1-1"), pdnoutcome::draw);
    EXPECT_EQ(resultoutcome("0-0"), pdnoutcome::noscore);
    EXPECT_EQ(resultoutcome("*"), pdnoutcome::unfinished);
    EXPECT_EQ(resultoutcome("1-2"), pdnoutcome::notaresult);
}

}  // namespace
}  // namespace vorn
