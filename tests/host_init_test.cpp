// The engine's start-up as getmove and analyze run it, with the engine's own
// parts behind the hooks and a few of them watched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hostenv.h"
#include "board/moves.h"
#include "interface/analyze.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/state.h"
#include "search/driver.h"
#include "search/searchstate.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

using testing::hostenvironment;

// The host's status text while the initialisation runs.
char* hoststatus = nullptr;
std::vector<std::string> seen;

void note() { seen.emplace_back(hoststatus); }

class HostInit : public ::testing::Test {
protected:
    void SetUp() override {
        hooks = connectedhooks();
        // A small table, as the host stored it: the first call loads it.
        testing::writefile(env.settingsfile(), "Hashsize=1\n");
        seen.clear();
    }
    void TearDown() override {
        freesearch();
        resetsearch();
    }
    hostenvironment env;
};

TEST_F(HostInit, FirstGetmoveShowsItsProgressBeforeTheSearchLines) {
    hooks.dbinit = [](int32_t, const char*, char*, size_t) {
        note();
        return 0;
    };
    hooks.bookload = note;
    hooks.allocatetable = [](uint64_t entries) {
        note();
        return connectedhooks().allocatetable(entries);
    };
    hostboard board{};
    positiontoboard(startposition(), board);
    char status[STATUSTEXTSIZE];
    hoststatus = status;
    int32_t flag = 0;
    getmovebody(board, BLACK, 0.02, status, &flag, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"initializing database", "loading book...",
                                              "allocating hashtable (1 MB)"}));
    EXPECT_EQ(std::string(status).rfind("depth ", 0), 0u) << status;
    EXPECT_TRUE(interfaceglobals.getmovehasrun);

    // Later calls run no initialisation.
    seen.clear();
    positiontoboard(startposition(), board);
    getmovebody(board, BLACK, 0.02, status, &flag, 1);
    EXPECT_TRUE(seen.empty());
}

// A flag raised while the first call initialises is not lost: the search
// that follows moves at once, however long its budget.
int32_t* raisedflag = nullptr;

TEST_F(HostInit, PlayNowDuringTheInitialisationMovesAtOnce) {
    hooks.bookload = [] { std::atomic_ref<int32_t>(*raisedflag).store(1); };
    hostboard board{};
    positiontoboard(startposition(), board);
    char status[STATUSTEXTSIZE];
    int32_t flag = 1;  // left raised by the host before the call: no effect
    raisedflag = &flag;
    getmovebody(board, BLACK, 2, status, &flag, 0);
    EXPECT_EQ(std::string(status).rfind("interrupt: best ", 0), 0u) << status;
    position after{};
    boardtoposition(board, after);
    after.color = WHITE;
    movelist list;
    const int n = legalmoves(startposition(), list);
    bool legal = false;
    for (int i = 0; i < n; ++i) legal |= after == aftermove(startposition(), list.moves[i]);
    EXPECT_TRUE(legal) << positiontext(after);
    raisedflag = nullptr;
}

TEST_F(HostInit, FailedTableLeavesTheBoardAndSaysSo) {
    hooks.allocatetable = [](uint64_t) -> uint64_t { return 0; };
    hostboard board{};
    positiontoboard(startposition(), board);
    hostboard before;
    std::memcpy(before, board, sizeof board);
    char status[STATUSTEXTSIZE];
    int32_t flag = 0;
    EXPECT_EQ(getmovebody(board, BLACK, 0.02, status, &flag, 0), CLAIM_NONE);
    EXPECT_STREQ(status, "malloc failure in initvorn (hashtable memory allocation failed)");
    EXPECT_EQ(std::memcmp(before, board, sizeof board), 0);
    EXPECT_FALSE(interfaceglobals.getmovehasrun);
}

TEST_F(HostInit, AllScoresSettingSearchesInAllScoresMode) {
    // All-scores mode makes no win claim: a won position shows it.
    const position won = [] {
        position p{};
        std::string error;
        EXPECT_TRUE(parsepositiontext("B:W28:BK19,K24", p, error));
        return p;
    }();
    for (const int allscores : {0, 1}) {
        SCOPED_TRACE(allscores);
        interfaceglobals.values.allscores = allscores;
        hostboard board{};
        positiontoboard(won, board);
        char status[STATUSTEXTSIZE];
        int32_t flag = 0;
        const int result = getmovebody(board, BLACK, 0.05, status, &flag, 0);
        EXPECT_EQ(result, allscores ? CLAIM_NONE : CLAIM_WIN) << status;
    }
}

int fixeddepth(const position& p, int depth) {
    resetsearch();
    searchinfo si = makesearchinfo(p);
    move best{};
    return fixeddepthsearch(&si, p, depth, best);
}

TEST_F(HostInit, AnalyzeSearchesDepthThreeAtLeast) {
    // A position whose value at depth 1 differs from the one at depth 3.
    initialiseondemand(nullptr, 0);
    std::optional<position> found;
    for (const position& p : testing::randomgamepositions(4, 7)) {
        if (fixeddepth(p, 1) != fixeddepth(p, 3)) {
            found = p;
            break;
        }
    }
    ASSERT_TRUE(found);
    const int three = fixeddepth(*found, 3);
    for (const int maxdepth : {1, 0, -3}) {
        EXPECT_EQ(analyzebody(*found, ANALYZE_DEPTH, maxdepth, 0, nullptr), three) << maxdepth;
    }
    // Mode 0 with no time at all stops after depth 3 as well.
    EXPECT_EQ(analyzebody(*found, ANALYZE_TIME, 0, 0, nullptr), three);
}

// Piece sets that share squares are no position: analyze refuses them as
// getmove refuses impossible boards, with value and evaluation 0.
TEST_F(HostInit, AnalyzeRefusesPieceSetsThatShareSquares) {
    struct sharedcase {
        position p;
        const char* status;
    };
    const uint32_t men = 0x00f00000;
    const sharedcase cases[] = {
        {position{0x00000fff, 0, men, men, BLACK}, "impossible position: square 24 holds more than one piece"},
        {position{men, men, men, men, WHITE}, "impossible position: square 24 holds more than one piece"},
        {position{1u << 9, 0, 1u << 9 | 1u << 30, 0, BLACK}, "impossible position: square 11 holds more than one piece"},
        {position{0, 1u << 31, 0, 1u << 31, BLACK}, "impossible position: square 29 holds more than one piece"},
    };
    for (const sharedcase& c : cases) {
        int32_t evaluation = 12345;
        char status[STATUSTEXTSIZE] = "";
        EXPECT_EQ(analyzebody(c.p, ANALYZE_TIME, 0, 0.001, &evaluation, status), 0);
        EXPECT_EQ(evaluation, 0);
        EXPECT_STREQ(status, c.status);
    }
}

TEST_F(HostInit, AnalyzeByDepthIsTheFixedDepthSearch) {
    const char* const texts[] = {"B:W17,21,26,K3:B6,10,14,K27", "W:W19,23,24,27,28,30:B5,7,10,11,14,16",
                                 "B:W21-32:B1-12"};
    for (const char* text : texts) {
        position p{};
        std::string error;
        ASSERT_TRUE(parsepositiontext(text, p, error)) << error;
        for (const int depth : {3, 5, 7}) {
            SCOPED_TRACE(std::string(text) + " depth " + std::to_string(depth));
            int32_t evaluation = 0;
            const int value = analyzebody(p, ANALYZE_DEPTH, depth, 0, &evaluation);
            EXPECT_EQ(value, fixeddepth(p, depth));
        }
    }
}

// The static evaluation is written before the search begins: the first
// iteration's status line already finds it in place.
TEST_F(HostInit, AnalyzeWritesTheStaticEvaluationFirst) {
    struct observation {
        const int32_t* evaluation;
        int32_t atfirstline;
        int lines;
    };
    constexpr int32_t UNSET = 123456;
    int32_t evaluation = UNSET;
    observation s{&evaluation, UNSET, 0};
    sharedsearch.hooks.listenercontext = &s;
    sharedsearch.hooks.listener = [](const char*, void* context) {
        observation* state = static_cast<observation*>(context);
        if (state->lines++ == 0) state->atfirstline = *state->evaluation;
    };
    analyzebody(startposition(), ANALYZE_DEPTH, 5, 0, &evaluation);
    sharedsearch.hooks.listener = nullptr;
    sharedsearch.hooks.listenercontext = nullptr;
    EXPECT_GT(s.lines, 0);
    EXPECT_NE(evaluation, UNSET);
    EXPECT_EQ(s.atfirstline, evaluation);
}

}  // namespace
}  // namespace vorn
