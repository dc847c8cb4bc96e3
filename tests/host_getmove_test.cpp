// getmove through the shared library, loaded as a host loads it: every answer
// is the position after a legal move, the light cells are never touched, and
// the play-now flag stops a long search at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "game/enginelibrary.h"
#include "game/legalmoves.h"
#include "interface/hostboard.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

class HostGetmove : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(loadengine(VORN_LIBRARY_PATH, EXPORT_GETMOVE, library, error)) << error;
        getmove = library.getmove;
    }
    static void TearDownTestSuite() {
        unloadengine(library);
        getmove = nullptr;
    }
    static enginelibrary library;
    static getmovefunction getmove;
};
enginelibrary HostGetmove::library;
getmovefunction HostGetmove::getmove = nullptr;

constexpr int LIGHT = 77;  // a value the engine must leave in every light cell

void fillboard(const position& p, int board[8][8]) {
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) board[x][y] = ((x + y) & 1) ? LIGHT + x * 8 + y : 0;
    }
    positiontoboard(p, board);
}

TEST_F(HostGetmove, AnswersAreLegalMovesAndLightCellsStay) {
    std::vector<position> positions = testing::randomgamepositions(6, 3);
    // Every fourth of the random game positions, plus placements full of kings.
    std::vector<position> picked;
    for (size_t i = 0; i < positions.size(); i += 4) picked.push_back(positions[i]);
    for (const position& p : testing::randomplacements(40, 5)) picked.push_back(p);
    int captures = 0, multicaptures = 0, kings = 0, searched = 0;
    for (const position& p : picked) {
        movelist list;
        const int n = legalmoves(p, list);
        if (n == 0) continue;
        int board[8][8];
        fillboard(p, board);
        char status[1024];
        std::memset(status, 'x', sizeof status);
        int flag = 0;
        getmove(board, p.color, 0.02, status, &flag, searched == 0 ? 1 : 0);
        ++searched;
        ASSERT_NE(std::memchr(status, '\0', sizeof status), nullptr);
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                if ((x + y) & 1) {
                    ASSERT_EQ(board[x][y], LIGHT + x * 8 + y);
                }
            }
        }
        position after{};
        boardtoposition(board, after);
        after.color = p.color ^ 3;
        move m{};
        ASSERT_TRUE(findmove(p, after, m)) << positiontext(p) << " -> " << positiontext(after) << "\n" << status;
        if (iscapture(m, p.color)) {
            ++captures;
            const uint32_t taken = p.color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
            if (popcount(taken) > 1) ++multicaptures;
        }
        if (p.blackkings | p.whitekings) ++kings;
    }
    EXPECT_GT(searched, 60);
    EXPECT_GT(captures, 5);
    EXPECT_GT(multicaptures, 0);
    EXPECT_GT(kings, 20);
}

TEST_F(HostGetmove, NoMoveLeavesTheBoardAndClaimsALoss) {
    int board[8][8];
    position p{};
    std::string error;
    ASSERT_TRUE(parsepositiontext("B:W8,11,K30:BK4", p, error));
    fillboard(p, board);
    char status[1024];
    int flag = 0;
    EXPECT_EQ(getmove(board, BLACK, 0.05, status, &flag, 0), 2);
    position after{};
    boardtoposition(board, after);
    after.color = BLACK;
    EXPECT_EQ(after, p);
}

// A playing cell holding a code the engine does not know counts as empty and
// keeps its code unless the move lands on it; with no move the board stays
// exactly as the host passed it.
TEST_F(HostGetmove, UnknownCellCodesStayWhereTheMoveDoesNotGo) {
    struct codecase {
        const char* fen;
        int x, y;  // the empty playing cell given an unknown code
    };
    const codecase cases[] = {{"B:W8,11,K30:BK4", 1, 3}, {"B:W21-32:B1-12", 6, 4}, {"W:W21-32:B1-12", 1, 3}};
    for (const codecase& c : cases) {
        position p{};
        std::string error;
        ASSERT_TRUE(parsepositiontext(c.fen, p, error)) << error;
        int board[8][8];
        fillboard(p, board);
        ASSERT_EQ(board[c.x][c.y], 0);
        board[c.x][c.y] = 7;
        int before[8][8];
        std::memcpy(before, board, sizeof board);
        char status[1024];
        int flag = 0;
        getmove(board, p.color, 0.01, status, &flag, 0);
        EXPECT_EQ(board[c.x][c.y], 7) << c.fen;
        int changed = 0;
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) changed += board[x][y] != before[x][y];
        }
        movelist list;
        if (legalmoves(p, list) == 0) {
            EXPECT_EQ(changed, 0) << c.fen;
        } else {
            EXPECT_GE(changed, 2) << c.fen;
        }
    }
}

TEST_F(HostGetmove, BadSideToMoveIsRefused) {
    int board[8][8];
    fillboard(startposition(), board);
    int before[8][8];
    std::memcpy(before, board, sizeof board);
    char status[1024];
    int flag = 0;
    EXPECT_EQ(getmove(board, 3, 0.05, status, &flag, 0), 3);
    EXPECT_EQ(std::memcmp(before, board, sizeof board), 0);
    // No board at all: refused with a status text, not a crash.
    EXPECT_EQ(getmove(nullptr, BLACK, 0.05, status, &flag, 0), 3);
    EXPECT_NE(std::string(status).find("no board"), std::string::npos) << status;
}

TEST_F(HostGetmove, PlayNowFromAnotherThreadEndsTheSearch) {
    int board[8][8];
    fillboard(startposition(), board);
    char status[1024];
    int flag = 1;  // set before the call: cleared by the engine, no effect
    std::atomic<bool> returned{false};
    const auto start = std::chrono::steady_clock::now();
    // The engine clears the flag when its search starts, which may come
    // after 100 ms on a busy machine (the first call initialises): the host
    // keeps raising it until the call returns.
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!returned.load()) {
            std::atomic_ref<int>(flag).store(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // A budget long enough that only the flag can end the call within the
    // bound below, however slowly a loaded machine initialises and clears
    // the table: the search alone would go on for over half of it.
    getmove(board, BLACK, 60.0, status, &flag, 32);
    returned = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    host.join();
    EXPECT_LT(ms, 15000.0) << status;  // generous: the flag is read at every node
    EXPECT_GE(ms, 90.0) << "the flag set before the call must not stop the search";
    position after{};
    boardtoposition(board, after);
    after.color = WHITE;
    move played{};
    EXPECT_TRUE(findmove(startposition(), after, played));
}

}  // namespace
}  // namespace vorn
