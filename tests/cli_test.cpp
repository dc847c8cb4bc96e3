// The vorn command, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "hostenv.h"
#include "tests/runprogram.h"

namespace {

using vorn::testing::runvorn;
using result = vorn::testing::programoutput;

// getline drops the newline, and a newline at the very end of the text adds no empty entry, so the
// size of the result is the number of lines the program printed.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Cli, PerftPrintsOneLinePerDepth) {
    const result r = runvorn("perft start 5");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> out = lines(r.out);
    // An assertion, not an expectation: the loop below indexes out[d] and must not run on a
    // shorter list.
    ASSERT_EQ(out.size(), 5u);
    const long expected[] = {7, 49, 302, 1469, 7361};
    for (int d = 0; d < 5; ++d) {
        std::istringstream fields(out[d]);
        long depth = 0, count = 0;
        // Reads just the first two fields, so whatever else a line may hold after the count does
        // not matter here.
        fields >> depth >> count;
        EXPECT_EQ(depth, d + 1);
        EXPECT_EQ(count, expected[d]);
    }
}

TEST(Cli, MovesListsTheMovesInOrder) {
    const result r = runvorn("moves 'B:W21-32:B1-12'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_NE(out[0].find("11-16"), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,16"), std::string::npos);
    EXPECT_NE(out[6].find(" 9-13"), std::string::npos) << out[6];

    // The ordering values are the engine's own, back-rank terms included:
    // leaving the back rank costs what the formation loses.
    const result back = runvorn("moves 'B:W21-32:B1-8'");
    ASSERT_EQ(back.status, 0) << back.out;
    const std::vector<std::string> rows = lines(back.out);
    const std::vector<std::string> expected = {" 8-12    124", " 7-11    126", " 6-10    129", " 5- 9    128",
                                               " 8-11    126", " 7-10    126", " 6- 9    127"};
    ASSERT_EQ(rows.size(), expected.size()) << back.out;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NE(rows[i].find(expected[i]), std::string::npos) << rows[i];

    // A king that can go round a loop either way has the same capture twice:
    // each is written with its landing squares, one way and the other.
    const result loop = runvorn("moves 'B:W15,16,23,24:BK11'");
    ASSERT_EQ(loop.status, 0) << loop.out;
    const std::vector<std::string> ways = lines(loop.out);
    ASSERT_EQ(ways.size(), 2u) << loop.out;
    EXPECT_NE(ways[0].find(" 11x18x27x20x11 "), std::string::npos) << ways[0];
    EXPECT_NE(ways[1].find(" 11x20x27x18x11 "), std::string::npos) << ways[1];
}

TEST(Cli, MalformedInputIsRefusedWithAReason) {
    struct badCase {
        const char* arguments;
        const char* mentions;
    };
    const badCase cases[] = {
        {"perft 'B:W21' 3", "three fields"},
        {"perft 'B:W21,x:B1' 3", "\"x\""},
        {"perft 'B:W1-13:B20' 3", "more than 12"},
        {"perft start x", "depth"},
        {"perft start", "DEPTH is missing"},
        {"moves 'B:W21:B1:B2'", "three fields"},
        // The text as given, with its tag, and what to give instead.
        {"moves '[FEN \"B:W21-32:B1-12\"]'", "bad position \"[FEN \"B:W21-32:B1-12\"]\": a PDN tag"},
        {"nosuchcommand", "unknown command"},
    };
    for (const badCase& c : cases) {
        const result r = runvorn(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.arguments << ": " << r.out;
    }
}

}  // namespace

namespace {

// A win is counted in plies from the position asked about, the same in
// analyze's value and in the values of its --lines: a move that wins at once
// wins in 1 ply.
TEST(Cli, AWinIsCountedTheSameWithAndWithoutLines) {
    struct wincase {
        const char* fen;
        const char* value;  // the best move's value in words
    };
    const wincase cases[] = {
        {"B:W14:B10", "win in 1 ply"},
        {"B:W18,22:B10,K5", "win in 5 plies"},
    };
    for (const wincase& c : cases) {
        const std::string fen = std::string("'") + c.fen + "'";
        const result whole = runvorn("analyze " + fen + " --depth 9", true);
        ASSERT_EQ(whole.status, 0) << whole.out;
        EXPECT_NE(whole.out.find(std::string("(") + c.value + ")\n"), std::string::npos) << whole.out;
        const result best = runvorn("analyze " + fen + " --depth 9 --lines 1", true);
        ASSERT_EQ(best.status, 0) << best.out;
        const std::vector<std::string> out = lines(best.out);
        ASSERT_FALSE(out.empty());
        EXPECT_NE(out.back().find(std::string(" ") + c.value + " "), std::string::npos) << best.out;
    }
}

}  // namespace

namespace {

// Every move of vorn play is told one way: the opening's and the book's
// by where they come from, the searched ones by their status line.
TEST(Cli, PlayTellsEveryBookMoveTheSameWay) {
    const result r = runvorn("play --time 0.01 --opening \"11-15\"", true);
    ASSERT_EQ(r.status, 0) << r.out;
    int book = 0;
    for (const std::string& line : lines(r.out)) {
        if (line.rfind("result ", 0) == 0) continue;
        // "%3d %s %-8s %s": the ply, the side, the move, what it was.
        std::istringstream words(line);
        int ply = 0;
        std::string side, played;
        ASSERT_TRUE(words >> ply >> side >> played) << line;
        ASSERT_TRUE(side == "black" || side == "white") << line;
        std::string told;
        std::getline(words >> std::ws, told);
        const bool known = told.rfind("(opening)", 0) == 0 || told == "(book)" || told.rfind("depth ", 0) == 0;
        EXPECT_TRUE(known) << line;
        EXPECT_EQ(line.find("book move:"), std::string::npos) << line;
        book += told == "(book)" ? 1 : 0;
    }
    EXPECT_GT(book, 0) << r.out;  // the build's book answers the first moves
}

}  // namespace

namespace vorn {
namespace {

// vorn settings prints every row of the settings table and, once, what the
// store held that could not be used; reading the store leaves it as it is.
TEST(CliSettings, EveryRowAndWhatTheStoreGotWrong) {
    testing::hostenvironment env;
    const std::string stored = "Hashsize=64x\nUse Book=2\nAll Scores=5\n";
    testing::writefile(env.settingsfile(), stored);
    const result r = runvorn("settings", true);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"\nHashsize     128 MB\n", "\nDBcachesize  1536 MB\n", "\nUse Book     2\n",
                             "\nAll Scores   0\n", "\nThreads      1\n", "\nEvaluation   0 (hand-tuned)\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
    EXPECT_NE(r.out.find("\nproblem: settings file " + env.settingsfile().string() +
                         ": the value of Hashsize is not a 32-bit number\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nproblem: the stored All Scores 5 is outside 0..1; the default 0 is used\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(testing::readfile(env.settingsfile()), stored);
}

// The flags of one run take what their rows take.
TEST(CliSettings, FlagsTakeTheRangesOfTheirRows) {
    testing::hostenvironment env;
    const std::pair<const char*, bool> cases[] = {
        {"--book 3", true}, {"--book 4", false}, {"--book -1", false}, {"--eval 2", false},
        {"--hash 0", false}, {"--hash 1", true},  {"--threads 0", false},
    };
    for (const auto& [flags, good] : cases) {
        SCOPED_TRACE(flags);
        const std::string table = std::string(flags).rfind("--hash", 0) == 0 ? "" : " --hash 1";
        const result r = runvorn(std::string("move start --time 0.01 ") + flags + table);
        EXPECT_EQ(r.status == 0, good) << r.out;
    }
    // None of them is stored.
    EXPECT_EQ(runvorn("command \"get book\"", true).out, "3\nresult 1\n");
}

}  // namespace
}  // namespace vorn
