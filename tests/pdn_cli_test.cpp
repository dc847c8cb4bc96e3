// vorn pdn as a user runs it: each game's players, result, plies and
// problems, the summary, the positions, and what is no PDN file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/runprogram.h"

namespace vorn {
namespace {

// Writes small PDN texts to files, runs vorn pdn on them and looks for expected lines in the
// report, along with the exit status. The fixture gives each test an empty folder, and its write
// method returns the path that goes into the command. Across the tests the status is 0 when no
// game is bad, 1 when a game is bad or the file holds none, and 2 when the arguments or the file
// cannot be used. The checks search for pieces of the output, so other lines may stand around
// them.
class PdnCli : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("vorn_pdncli_" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise bring its old files
        // into this test.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const char* name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        // Binary mode keeps newlines and NUL bytes as given, so line numbers and the NUL test
        // hold. The unnamed stream closes at the end of the statement, so the file is complete
        // before the program opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder;
};

TEST_F(PdnCli, EachGameAndTheSummary) {
    // Game 1 has a comment, a strength mark and a side line, game 2 no players, game 3 one player
    // and a move from an empty square, game 4 no tags at all.
    const std::string file = write("games.pdn",
                                   "[Event \"Club final\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n[Result \"1-0\"]\n"
                                   "1. 11-15 {good} 23-19 (22-18) 2. 8-11! 1-0\n\n"
                                   "[Event \"saved from the board\"]\n[Result \"*\"]\n1. 9-13 22-18 *\n\n"
                                   "[Black \"Brown\"]\n[Result \"1-0\"]\n1. 11-15 23-19 2. 18-22 0-1\n\n"
                                   "1. 9-14 22-17 2-0\n");
    const testing::programoutput r = testing::runvorn("pdn " + file);
    // Game 3 alone makes the status 1; the other three are read without a problem.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("game 1 (Club final: Smith - Jones): 3 plies (and 1 in side lines), result 1-0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("game 2 (saved from the board): 2 plies, result * (unfinished)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("game 3 (Brown - ?): 2 plies, result 1-0  BAD\n"
                         "  game 3 (Brown - ?): 2. 18-22: no piece on 18 (line 13)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("game 4: 2 plies, result 2-0\n"), std::string::npos) << r.out;
    // The plies are 3 + 2 + 2 + 2 = 9, with the side line's ply left out. Black's three wins are
    // games 1, 3 and 4: the bad game counts by its result, and 2-0 counts as a win like 1-0.
    EXPECT_NE(r.out.find("4 games, 1 bad, 9 plies; results: 3 won by Black, 0 won by White, 0 drawn, "
                         "1 unfinished; 1 error, 0 warnings\n"),
              std::string::npos)
        << r.out;
}

TEST_F(PdnCli, AnUnfinishedGameAndAWarningAreFine) {
    const std::string file = write("ok.pdn", "[Result \"1-0\"]\n1. 11-15 0-1\n\n1. 9-13 *\n");
    const testing::programoutput r = testing::runvorn("pdn " + file);
    EXPECT_EQ(r.status, 0) << r.out;
    // The tag and the moves disagree, yet the status stays 0, because a warning does not make the
    // game bad.
    EXPECT_NE(r.out.find("  game 1: warning: the Result tag says 1-0 (a win for Black), the moves end with 0-1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 games, 0 bad"), std::string::npos) << r.out;
}

// Moves written with the other sign are read, and said once a game as a
// note; a note makes no game bad. One game, one ply: in the singular.
TEST_F(PdnCli, MovesWrittenWithTheOtherSignAreNotedOnce) {
    const std::string file = write("signs.pdn", "1. 11x15 22-18 2. 15-22 25x18 *\n\n1. 9-13 *\n");
    const testing::programoutput r = testing::runvorn("pdn " + file);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  game 1: note: 1. 11x15: a step written as a capture, read as the step (and so any other "
                         "move of the game written so) (line 1)\n"),
              std::string::npos)
        << r.out;
    // 15-22 is a capture written as a step, the second wrong sign in the game, so it must not get
    // a note of its own.
    EXPECT_EQ(r.out.find("15-22: a capture written"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("game 2: 1 ply, result *"), std::string::npos) << r.out;
    // Four plies in the first game and one in the second make 5. Zero takes the plural, one the
    // singular.
    EXPECT_NE(r.out.find("2 games, 0 bad, 5 plies; results: 0 won by Black, 0 won by White, 0 drawn, 2 unfinished; "
                         "0 errors, 0 warnings, 1 note\n"),
              std::string::npos)
        << r.out;
    const std::string single = write("single.pdn", "1. 9-13 *\n");
    EXPECT_NE(testing::runvorn("pdn " + single).out.find("1 game, 0 bad, 1 ply; "), std::string::npos);
}

TEST_F(PdnCli, PositionsAfterEveryMove) {
    // White moves first here, so the first ply is numbered 1... and Black's reply 2.
    const std::string file = write("p.pdn", "[FEN \"W:W18,K30:B1-3,K9\"]\n1... 18-14 2. 9x18 *\n");
    const testing::programoutput r = testing::runvorn("pdn " + file + " --positions");
    EXPECT_EQ(r.status, 0) << r.out;
    // Row 0 is the position before any move. The range B1-3 is written out as 1,2,3, and the
    // capture 9x18 removes the man that had just reached 14.
    EXPECT_NE(r.out.find("  0  W:W18,K30:B1,2,3,K9\n"
                         "  1  1... 18-14  B:W14,K30:B1,2,3,K9\n"
                         "  2  2. 9x18  W:WK30:B1,2,3,K18\n"),
              std::string::npos)
        << r.out;
}

TEST_F(PdnCli, WhatIsNoPdnFileIsRefused) {
    // The length must be given, since a string made from the literal alone would end at the first
    // NUL, after 11 characters. The 15 bytes are those 11, the three after them and the literal's
    // closing NUL.
    const std::string binary = write("b.pdn", std::string("[Event \"x\"]\0\x01\x02", 15));
    struct badcase {
        std::string path;
        const char* says;
    };
    const badcase cases[] = {
        {folder.string(), "is a folder, not a PDN file"},
        {binary, "is not a PDN file: it holds NUL bytes"},
        {(folder / "missing.pdn").string(), "cannot read"},
    };
    for (const badcase& c : cases) {
        const testing::programoutput r = testing::runvorn("pdn " + c.path);
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // The command takes exactly one file: none and two are both refused as wrong usage.
    EXPECT_EQ(testing::runvorn("pdn").status, 2);
    EXPECT_EQ(testing::runvorn("pdn a b").status, 2);
    // A file without a game is no success either.
    const testing::programoutput empty = testing::runvorn("pdn " + write("empty.pdn", "% nothing\n"));
    // The file could be read, so this is status 1 and not the 2 of a file that is refused.
    EXPECT_EQ(empty.status, 1) << empty.out;
    EXPECT_NE(empty.out.find("holds no game"), std::string::npos) << empty.out;
}

}  // namespace
}  // namespace vorn
