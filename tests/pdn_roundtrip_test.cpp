// The PDN writer: a file read, written and read again is the same, and the
// record written keeps its tags escaped, its lines short and its first
// position in a FEN tag.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "game/pdn.h"
#include "tests/pdntestlines.h"

namespace vorn {
namespace {

// Every feature of the reader in three games.
constexpr char RICHFILE[] =
    "\xEF\xBB\xBF% written by hand\n"
    "[Event \"Club \\\"final\\\" at C:\\\\club\"]\n"
    "[Date \"2024.05.01\"]\n"
    "[Black \"Smith\"]\n"
    "[White \"Jones\"]\n"
    "[GameType \"21\"]\n"
    "[Result \"1-0\"]\n"
    "{A long comment before the first move, which the writer has to wrap over more than one line because it is "
    "far longer than a line of seventy-nine characters.}\n"
    "1. 11-15! $1 23-19 {the usual\n reply} 2. 8-11 22-17 (24-20 {a quieter way}\n"
    "  (26-23 ; with a note to the end of the line\n"
    "  4-8) 15x24 28x19) 3. 9-13!? 17-14?! ; a comment with a } in it\n"
    " 4. 10x17 21x14 $14 $145 1-0\n"
    "\n"
    "[Event \"from a position\"]\n"
    "[FEN \"W:W18,K30:B1-3,K9.\"]\n"
    "1... 18-14 (30-26 {a king move} 9-13) 2. 9x18 {} 2-0\n"
    "\n"
    "1. 9-13 22-18 *\n";

// The rich text itself is not compared with the written one, because the writer lays it out anew.
// Instead the records must match after one trip, and the text must no longer change on a second.
TEST(PdnRoundTrip, ARichFileReadsBackTheSame) {
    const std::vector<pdnrecord> games = readpdn(RICHFILE);
    ASSERT_EQ(games.size(), 3u);
    for (const pdnrecord& g : games) {
        // Even a note fails here, so every move in the sample has to be written with its proper
        // sign.
        for (const pdnproblem& p : g.problems) ADD_FAILURE() << problemmessage(g, p);
    }
    std::string written;
    // The games are simply joined. Each written record ends with its result and an empty line,
    // which is what lets readpdn split them again.
    for (const pdnrecord& g : games) written += writepdn(g);
    const std::vector<pdnrecord> back = readpdn(written);
    ASSERT_EQ(back.size(), games.size()) << written;
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_TRUE(samegame(back[i], games[i])) << "game " << i + 1 << ":\n" << written;
        EXPECT_TRUE(back[i].sound) << written;
        // samegame gives only a yes or no; comparing the lines as text as well shows which move,
        // mark or comment differs.
        EXPECT_EQ(testing::linetext(back[i].line, back[i].first), testing::linetext(games[i].line, games[i].first));
    }
    // Written again, the text is the same.
    std::string again;
    // This starts from the records read back, so a layout that shifted a little on each trip would
    // show up here.
    for (const pdnrecord& g : back) again += writepdn(g);
    EXPECT_EQ(again, written);

    // What the first game holds.
    const pdnrecord& g = games[0];
    EXPECT_EQ(tagvalue(g, "Event"), "Club \"final\" at C:\\club");
    // The line break inside a brace comment has become a single space, and a comment written with
    // ; looks like any other here because linetext puts braces around them all.
    EXPECT_EQ(testing::linetext(g.line, g.first),
              "{A long comment before the first move, which the writer has to wrap over more than one line because "
              "it is far longer than a line of seventy-nine characters.} 11-15! $1 23-19 {the usual reply} 8-11 "
              "22-17 (24-20 {a quieter way} (26-23 {with a note to the end of the line} 4-8) 15x24 28x19) 9-13!? "
              "17-14?! {a comment with a } in it} 10x17 21x14 $14 $145");
}

TEST(PdnRoundTrip, TheRecordIsWrittenAsPlayersWriteIt) {
    const std::vector<pdnrecord> games = readpdn(RICHFILE);
    ASSERT_EQ(games.size(), 3u);
    const std::string first = writepdn(games[0]);
    EXPECT_NE(first.find("[Event \"Club \\\"final\\\" at C:\\\\club\"]\n"), std::string::npos) << first;
    // A side line gets its own move number even where the source had none: 24-20 replaces White's
    // second move 22-17 and so begins with 2 and three dots.
    EXPECT_NE(first.find("1. 11-15! $1 23-19 {the usual reply} 2. 8-11 22-17 (2... 24-20 {a quieter way}"),
              std::string::npos)
        << first;
    // After a nested side line closes, the number is given again: 26-23 takes the place of 24-20,
    // 4-8 is then Black's third move, and 15x24, going on from 24-20, is Black's third move as
    // well.
    EXPECT_NE(first.find("(2... 26-23 {with a note to the end of the line} 3. 4-8) 3. 15x24 28x19)"),
              std::string::npos)
        << first;
    // A closing brace inside the text would end a brace comment early, so this one is written with
    // ; instead. The line break after it is needed, or the following moves would be read as part
    // of the comment.
    EXPECT_NE(first.find("; a comment with a } in it\n"), std::string::npos) << first;
    EXPECT_NE(first.find("28x19)\n3. 9-13!? 17-14?! ; a comment with a } in it\n4. 10x17"), std::string::npos)
        << first;
    EXPECT_NE(first.find("4. 10x17 21x14 $14 $145 1-0\n\n"), std::string::npos) << first;
    std::istringstream lines(first);
    // getline drops the line break, so the limit of 79 counts only the visible characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    const std::string second = writepdn(games[1]);
    // The FEN goes out as it was read, with its range and dot, and the empty comment and the 2-0
    // are kept rather than tidied away.
    EXPECT_NE(second.find("[FEN \"W:W18,K30:B1-3,K9.\"]\n\n1... 18-14 (1... 30-26 {a king move} 2. 9-13) 2. 9x18 {} 2-0"),
              std::string::npos)
        << second;
    // A game without tags is written without them.
    EXPECT_EQ(writepdn(games[2]), "1. 9-13 22-18 *\n\n");
}

// A game that starts from a position of its own gets its FEN and SetUp tags.
TEST(PdnRoundTrip, AGameFromAPositionGetsItsFenTag) {
    // This record is built by hand with no FEN text of its own, so the writer has to derive the
    // tag from the first position.
    pdnrecord g;
    g.tags = {{"Event", "e"}};
    std::string error;
    ASSERT_TRUE(parsepositiontext("W:W18,K30:B1,2,3,K9", g.first, error)) << error;
    move m{};
    // parsemove needs the position to resolve the text, so the first position must be filled in
    // before this.
    ASSERT_TRUE(parsemove(g.first, "18-14", m));
    // The braces are positional: after the move and its mark, the two empty ones leave out NAGs
    // and side lines, and the filled one is the comment list.
    g.line.moves.push_back(pdnmove{m, "?", {}, {"a comment"}, {}});
    g.endresult = "*";
    const std::string text = writepdn(g);
    // White is to move, so the numbering opens with 1 and three dots, and the squares are listed
    // singly instead of as a range.
    EXPECT_EQ(text, "[Event \"e\"]\n[SetUp \"1\"]\n[FEN \"W:W18,K30:B1,2,3,K9\"]\n\n1... 18-14? {a comment} *\n\n");
    const std::vector<pdnrecord> back = readpdn(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].first == g.first);
    EXPECT_EQ(back[0].line.moves.size(), 1u);
    EXPECT_EQ(back[0].line.moves[0].mark, "?");
}

// The records of vorn play and vorn match.
TEST(PdnRoundTrip, PlayAndMatchRecordsReadBack) {
    // The player names are left at their defaults, which is why Vorn appears on both sides in the
    // expected text. The date is passed in, so the whole output can be compared exactly.
    pdngame game;
    game.event = "Vorn self-play";
    game.result = "1/2-1/2";
    game.moves = {"9-13", "21-17", "5-9"};
    const std::string text = pdntext(game, "2026.12.22");
    EXPECT_EQ(text,
              "[Event \"Vorn self-play\"]\n[Date \"2026.12.22\"]\n[Black \"Vorn\"]\n[White \"Vorn\"]\n"
              "[Result \"1/2-1/2\"]\n\n1. 9-13 21-17 2. 5-9 1/2-1/2\n\n");
    const std::vector<pdnrecord> back = readpdn(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].sound);
    EXPECT_EQ(back[0].moves.size(), 3u);

    // The same game object is reused, so its event and its result of 1/2-1/2 carry over; only the
    // start and the moves change.
    game.fromfen = true;
    std::string error;
    ASSERT_TRUE(parsepositiontext("W:W21,22,K30:B5,6,K9", game.first, error));
    game.moves = {"21-17", "6-10"};
    const std::string fromfen = pdntext(game, "2026.12.22");
    // With White to move first, 21-17 belongs to move 1 and Black's reply 6-10 already opens move
    // 2.
    EXPECT_NE(fromfen.find("[SetUp \"1\"]\n[FEN \"W:W21,22,K30:B5,6,K9\"]\n\n1... 21-17 2. 6-10 1/2-1/2\n"),
              std::string::npos)
        << fromfen;
    // at throws when no game was read, which fails the test instead of reading past the end.
    EXPECT_TRUE(readpdn(fromfen).at(0).sound);
}

}  // namespace
}  // namespace vorn
