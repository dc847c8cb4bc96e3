// The host kit: the position a host is given, the legal moves and the move
// played between two positions, claim words, opening files, a library
// loaded from outside, one getmove asked through it and the referee of a
// game between two engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "game/askmove.h"
#include "game/claims.h"
#include "game/enginelibrary.h"
#include "game/legalmoves.h"
#include "game/openings.h"
#include "game/positionreader.h"
#include "game/referee.h"
#include "interface/hostboard.h"
#include "randompositions.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(HostKit, ThePositionReaderTakesStartAndPositionTexts) {
    struct row {
        const char* text;
        bool read;
    };
    const row rows[] = {
        {"start", true},
        {"B:W21-32:B1-12", true},
        {"W:W18,K2:B14", true},
        {"Start", false},
        {" start", false},
        {"start ", false},
        {"", false},
        {"B:W21-32:B1-12,40", false},
        {"X:W21:B1", false},
    };
    for (const row& r : rows) {
        position p{};
        std::string why;
        EXPECT_EQ(readpositionorstart(r.text, p, why), r.read) << '"' << r.text << '"';
        EXPECT_EQ(why.empty(), r.read) << '"' << r.text << "\": " << why;
    }
    position p{};
    std::string why;
    ASSERT_TRUE(readpositionorstart(STARTWORD, p, why));
    EXPECT_TRUE(p == startposition() && p.color == BLACK);
    ASSERT_TRUE(readpositionorstart("W:W18,K2:B14", p, why));
    EXPECT_EQ(positiontext(p), "W:WK2,18:B14");
}

// Every legal move is found again from the position it leads to, by both
// forms of findmove, and its text and path describe it.
TEST(HostKit, EveryLegalMoveIsFoundFromThePositionAfterIt) {
    std::vector<position> positions = testing::randomgamepositions(6, 11);
    for (const position& p : testing::randomplacements(60, 12)) positions.push_back(p);
    int captures = 0;
    for (const position& p : positions) {
        const std::vector<legalmove> moves = legalmovelist(p);
        movelist list;
        ASSERT_EQ(static_cast<int>(moves.size()), legalmoves(p, list));
        for (size_t i = 0; i < moves.size(); ++i) {
            const legalmove& l = moves[i];
            ASSERT_TRUE(l.m == list.moves[i]);
            ASSERT_TRUE(l.after == aftermove(p, l.m));
            ASSERT_GE(l.path.size(), 2u);
            move parsed{};
            ASSERT_TRUE(parsemove(p, l.text, parsed)) << l.text;
            legalmove found;
            ASSERT_TRUE(findmove(p, l.after, found)) << l.text;
            EXPECT_TRUE(aftermove(p, found.m) == l.after) << l.text;
            move m{};
            ASSERT_TRUE(findmove(p, l.after, m));
            EXPECT_TRUE(aftermove(p, m) == l.after);
            captures += iscapture(l.m, p.color);
        }
        // The position itself, unmoved, is no move of it.
        move none{};
        position unmoved = p;
        unmoved.color ^= 3;
        EXPECT_FALSE(findmove(p, unmoved, none));
    }
    EXPECT_GT(captures, 0);
}

TEST(HostKit, ClaimsAreNamedAndNoClaimIsNone) {
    struct row {
        int result;
        const char* name;  // null: no claim
        const char* text;
    };
    const row rows[] = {
        {VORN_DRAW, "draw", "draw"}, {VORN_WIN, "win", "win"},     {VORN_LOSS, "loss", "loss"},
        {VORN_UNKNOWN, nullptr, "none"}, {-1, nullptr, "none"},     {17, nullptr, "none"},
    };
    for (const row& r : rows) {
        const char* name = claimname(r.result);
        EXPECT_EQ(name == nullptr, r.name == nullptr) << r.result;
        if (name != nullptr && r.name != nullptr) {
            EXPECT_STREQ(name, r.name);
        }
        EXPECT_STREQ(claimtext(r.result), r.text) << r.result;
    }
}

TEST(HostKit, AnOpeningFileIsReadOrRefusedWithItsName) {
    const fs::path folder = fs::temp_directory_path() / ("vorn_hostkit_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct row {
        const char* name;
        const char* content;  // null: no such file
        size_t openings;
        const char* message;  // part of the refusal, empty when read
    };
    const row rows[] = {
        {"two.txt", "# a list\n9-13 22-17 13-22\n\n11-15 23-19 8-11\n", 2, ""},
        {"bad.txt", "9-13 22-17 14-18\n", 0, "bad.txt line 1: \"14-18\" is not a legal move"},
        {"empty.txt", "# nothing\n", 0, "empty.txt holds no openings"},
        {"missing.txt", nullptr, 0, "cannot read "},
    };
    for (const row& r : rows) {
        const fs::path file = folder / r.name;
        if (r.content != nullptr) std::ofstream(file) << r.content;
        std::vector<opening> openings;
        std::string error;
        const bool read = readopeningfile(file.string(), openings, error);
        EXPECT_EQ(read, r.openings > 0) << r.name << ": " << error;
        EXPECT_EQ(openings.size(), r.openings) << r.name;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.name << ": " << error;
        if (!read) {
            EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        }
    }
    fs::remove_all(folder);
}

TEST(HostKit, ALibraryIsLoadedWithTheExportsItNeeds) {
    enginelibrary engine;
    std::string error;
    const unsigned all = EXPORT_GETMOVE | EXPORT_ENGINECOMMAND | EXPORT_ANALYZE | EXPORT_BOOKGEN;
    ASSERT_TRUE(loadengine(VORN_LIBRARY_PATH, all, engine, error)) << error;
    EXPECT_NE(engine.getmove, nullptr);
    EXPECT_NE(engine.enginecommand, nullptr);
    EXPECT_NE(engine.analyze, nullptr);
    EXPECT_NE(engine.bookgen, nullptr);
    unloadengine(engine);
    EXPECT_EQ(engine.handle, nullptr);
    EXPECT_EQ(engine.getmove, nullptr);

    // The engine that never moves exports getmove alone.
    ASSERT_TRUE(loadengine(VORN_PASSENGINE_PATH, EXPORT_GETMOVE, engine, error)) << error;
    EXPECT_EQ(engine.enginecommand, nullptr);
    unloadengine(engine);
    EXPECT_FALSE(loadengine(VORN_PASSENGINE_PATH, EXPORT_GETMOVE | EXPORT_ANALYZE, engine, error));
    EXPECT_NE(error.find("exports no analyze"), std::string::npos) << error;
    EXPECT_EQ(engine.handle, nullptr);

    error.clear();
    EXPECT_FALSE(loadengine("/nonexistent/libengine.so", EXPORT_GETMOVE, engine, error));
    EXPECT_NE(error.find("/nonexistent/libengine.so"), std::string::npos) << error;
    EXPECT_EQ(engine.handle, nullptr);
}

// Engines of the test, behind getmove: one plays the first legal move and
// claims a draw, one hands the board back unmoved.
int VORN_CALL firstmoveengine(int board[8][8], int color, double, char* status, int* playnow, int info) {
    position p{};
    boardtoposition(board, p);
    p.color = color;
    movelist list;
    if (legalmoves(p, list) == 0) return VORN_LOSS;
    positiontoboard(aftermove(p, list.moves[0]), board);
    std::snprintf(status, VORN_STATUSTEXTSIZE, "first of %d, info %d, flag %d", legalmoves(p, list), info,
                  playnow != nullptr ? *playnow : -1);
    return VORN_DRAW;
}

int VORN_CALL passengine(int[8][8], int, double, char* status, int*, int) {
    status[0] = '\0';
    return VORN_UNKNOWN;
}

TEST(HostKit, AskingForAMoveGivesThePositionAfterItAndTheClaim) {
    const position start = startposition();
    int playnow = 0;
    const enginemove answer = askmove(firstmoveengine, start, 0.1, 1, &playnow);
    EXPECT_EQ(answer.claim, VORN_DRAW);
    EXPECT_EQ(answer.status, "first of 7, info 1, flag 0");
    EXPECT_EQ(answer.after.color, WHITE);
    legalmove played;
    ASSERT_TRUE(findmove(start, answer.after, played));
    EXPECT_EQ(played.text, "11-16");
}

int armed = 0, disarmed = 0;
void countarm(double) { ++armed; }
void countdisarm() { ++disarmed; }

TEST(HostKit, TheRefereeEndsGamesByTheRulesAndAnIllegalMoveLoses) {
    opening o;
    std::string error;
    ASSERT_TRUE(readopening("11-15 23-19 8-11", o, error)) << error;
    // Both engines play their first move: the game ends by the rules, not
    // by their draw claims, with every move legal.
    armed = disarmed = 0;
    const refereedgame played = refereegame(o, firstmoveengine, firstmoveengine, 0.01, {countarm, countdisarm});
    EXPECT_EQ(played.reason.find("illegal"), std::string::npos) << played.reason;
    EXPECT_EQ(static_cast<int>(played.moves.size()), played.plies);
    EXPECT_EQ(played.moves[0], "11-15");
    EXPECT_EQ(armed, played.plies - 3);
    EXPECT_EQ(disarmed, armed);
    position p = startposition();
    for (const std::string& text : played.moves) {
        move m{};
        ASSERT_TRUE(parsemove(p, text, m)) << text;
        makemove(p, m);
    }
    // An engine that does not move loses with either colour.
    struct row {
        getmovefunction black, white;
        int blackpoints;
        const char* reason;
    };
    const row rows[] = {
        {firstmoveengine, passengine, 2, "white played an illegal move"},
        {passengine, firstmoveengine, 0, "black played an illegal move"},
    };
    const opening blacktomove{};
    for (const row& r : rows) {
        const refereedgame g = refereegame(blacktomove, r.black, r.white, 0.01);
        EXPECT_EQ(g.blackpoints, r.blackpoints) << r.reason;
        EXPECT_EQ(g.reason, r.reason);
    }
}

// Engines that note the time a move each was given, then play their first
// move.
std::vector<double> blacktimes, whitetimes;
int VORN_CALL blacktimer(int board[8][8], int color, double maxtime, char* status, int* playnow, int info) {
    blacktimes.push_back(maxtime);
    return firstmoveengine(board, color, maxtime, status, playnow, info);
}
int VORN_CALL whitetimer(int board[8][8], int color, double maxtime, char* status, int* playnow, int info) {
    whitetimes.push_back(maxtime);
    return firstmoveengine(board, color, maxtime, status, playnow, info);
}

// At time odds each engine is asked for every move with its own time, and
// the watchdog is armed with the time of the engine to move.
std::vector<double> armedtimes;
void notearm(double seconds) { armedtimes.push_back(seconds); }

TEST(HostKit, AtTimeOddsEachEngineGetsItsOwnTime) {
    opening o;
    std::string error;
    ASSERT_TRUE(readopening("11-15 23-19 8-11", o, error)) << error;
    blacktimes.clear();
    whitetimes.clear();
    armedtimes.clear();
    const refereedgame g = refereegame(o, blacktimer, whitetimer, movetimes{0.01, 0.03}, {notearm, nullptr});
    ASSERT_FALSE(blacktimes.empty());
    ASSERT_FALSE(whitetimes.empty());
    EXPECT_EQ(static_cast<int>(blacktimes.size() + whitetimes.size()), g.plies - 3);
    for (const double t : blacktimes) EXPECT_EQ(t, 0.01);
    for (const double t : whitetimes) EXPECT_EQ(t, 0.03);
    // White moves first after a three-move opening.
    ASSERT_GE(armedtimes.size(), 2u);
    EXPECT_EQ(armedtimes[0], 0.03);
    EXPECT_EQ(armedtimes[1], 0.01);
}

}  // namespace
}  // namespace vorn
