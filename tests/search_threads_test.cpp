// The search on several threads: legal moves within the hard limit, play-now
// and the stop of the helpers, the threads' life cycle, and one thread that
// starts no helper at all. The thread-sanitizer build runs these with four
// threads (tools/test.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "db/databases.h"
#include "db/generate/generator.h"
#include "game/legalmoves.h"
#include "tests/generatedset.h"
#include "interface/analyze.h"
#include "interface/bookgen.h"
#include "interface/commands.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchoptions.h"
#include "search/searchstate.h"
#include "tests/hostenv.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

constexpr int THREADS = 4;

bool reachable(const position& before, const position& after) {
    move played{};
    if (findmove(before, after, played)) return true;
    movelist list;
    return legalmoves(before, list) == 0 && after.blackmen == before.blackmen && after.blackkings == before.blackkings &&
           after.whitemen == before.whitemen && after.whitekings == before.whitekings;
}

double secondssince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SearchThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        resetsearch();
        setsearchthreads(THREADS);
    }
    void TearDown() override {
        endhelpers(true);
        setsearchthreads(1);
        freesearch();
    }

    int drive(position& p, double seconds, int info = 0) {
        status[0] = '\0';
        makesearchinfo(&sharedsearch.info, p);
        return searchdriver(&sharedsearch.info, p, seconds, status, &flag, info);
    }

    int32_t flag = 0;
    char status[STATUSTEXTSIZE] = "";
};

// Positions of random games, kings and captures among them: every move the
// threads choose is legal, and the call ends within its hard limit (with a
// margin for a loaded machine).
TEST_F(SearchThreads, EveryMoveIsLegalWithinTheHardLimit) {
    const std::vector<position> positions = testing::randomgamepositions(6, 1313);
    int searched = 0;
    for (size_t i = 0; i < positions.size() && searched < 40; i += 3, ++searched) {
        position p = positions[i];
        const position before = p;
        const auto start = std::chrono::steady_clock::now();
        drive(p, 0.02, INFO_HARDISMAXTIME);
        EXPECT_LT(secondssince(start), 2.0);
        EXPECT_TRUE(reachable(before, p)) << positiontext(before);
        EXPECT_EQ(p.color, before.color ^ 3);
    }
    EXPECT_GT(searched, 10);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
}

// The helpers search too, and are stopped and counted when the calling
// thread's fixed-depth search ends; the value is the root's, whichever
// thread found the entries.
TEST_F(SearchThreads, FixedDepthSearchStopsAndCountsTheHelpers) {
    const position p = startposition();
    searchinfo si = makesearchinfo(p);
    move best{};
    const int value = fixeddepthsearch(&si, p, 11, best);
    EXPECT_LT(std::abs(value), 100);
    EXPECT_TRUE(reachable(p, aftermove(p, best)));
    EXPECT_GT(helpernodes(), 0u);
    EXPECT_EQ(stophelpers(), 0u) << "no helper is left searching";
    EXPECT_EQ(si.sharing, 0);
}

// The status line counts every thread's nodes: the calling thread's, and the
// helpers' as they last published them. With one thread it is the calling
// thread's count exactly.
struct statuscounts {
    std::vector<std::pair<uint64_t, uint64_t>> lines;  // the line's nodes, the calling thread's
};

void countstatusnodes(const char* text, void* context) {
    const char* at = std::strstr(text, "  nodes ");
    if (std::strncmp(text, "depth ", 6) != 0 || at == nullptr) return;
    static_cast<statuscounts*>(context)->lines.emplace_back(std::strtoull(at + 8, nullptr, 10), sharedsearch.info.nodes);
}

TEST_F(SearchThreads, TheStatusLineCountsEveryThreadsNodes) {
    for (const int threads : {THREADS, 1}) {
        setsearchthreads(threads);
        resetsearch();
        statuscounts counts;
        // Kings on both sides: short iterations, a status line after another
        // for the whole search, long after every helper has published its
        // count, even in a sanitizer's build.
        position p;
        std::string error;
        ASSERT_TRUE(parsepositiontext("W:W22,25,K7,K13:B1,5,K19,K30", p, error)) << error;
        // A loaded machine may give a second's search few iterations: the
        // search is asked again, from a fresh start, until it has shown
        // enough lines. Every search shows at least its first iteration's.
        for (int search = 0; search < 30 && counts.lines.size() <= 5; ++search) {
            resetsearch();
            sharedsearch.hooks.listener = countstatusnodes;
            sharedsearch.hooks.listenercontext = &counts;
            position q = p;
            drive(q, 1.0);
        }
        sharedsearch.hooks.listener = nullptr;
        sharedsearch.hooks.listenercontext = nullptr;
        ASSERT_GT(counts.lines.size(), 5u);
        bool helperscounted = false;
        for (const auto& [shown, calling] : counts.lines) {
            if (threads == 1) {
                EXPECT_EQ(shown, calling);
            }
            EXPECT_GE(shown, calling);
            helperscounted = helperscounted || shown > calling;
        }
        if (threads == 1) {
            EXPECT_FALSE(helperscounted);
        } else if (helpernodes() > uint64_t{8} * NODESPERCHECK * (THREADS - 1)) {
            // Each helper publishes at multiples of NODESPERCHECK nodes; a machine
            // too loaded to give them that many says nothing here.
            EXPECT_TRUE(helperscounted) << helpernodes() << " helper nodes";
        }
    }
}

// Play-now raised by the host during a long search ends the call soon, with
// a legal move, however many threads search.
TEST_F(SearchThreads, PlayNowEndsTheCall) {
    position p = startposition();
    std::thread host([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::atomic_ref<int32_t>(flag).store(1);
    });
    const auto start = std::chrono::steady_clock::now();
    drive(p, 60.0);
    const double took = secondssince(start);
    host.join();
    EXPECT_LT(took, 10.0);
    EXPECT_TRUE(reachable(startposition(), p));
    EXPECT_EQ(stophelpers(), 0u);
}

// Threads are started once and reused; fewer threads leave the others
// asleep; ending them and searching again starts them anew; one thread
// starts none at all.
TEST_F(SearchThreads, ThreadsAreStartedOnceAndReused) {
    position p = startposition();
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
    setsearchthreads(2);
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
    endhelpers(true);
    EXPECT_EQ(helpersstarted(), 0);
    setsearchthreads(THREADS);
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
    endhelpers(true);

    setsearchthreads(1);
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), 0);
    EXPECT_EQ(helpernodes(), 0u);
}

// The unload that may not wait for threads (a Windows library's detach,
// which the Windows tests run for real) ends them as well.
TEST_F(SearchThreads, SleepingThreadsCanBeEndedWithoutJoining) {
    position p = startposition();
    drive(p, 0.01);
    ASSERT_EQ(helpersstarted(), THREADS - 1);
    endhelpers(false);
    EXPECT_EQ(helpersstarted(), 0);
    drive(p, 0.01);
    EXPECT_EQ(helpersstarted(), THREADS - 1);
}

// A stop raised while a helper is between reading that the search goes on
// and clearing its play-now flag is not lost: the hook holds helper 1 in
// that window until the calling thread stops, and the helper then searches
// nothing (the old fault searched a whole root move, with no clock to end it).
std::atomic<int> heldnodes{-1};
void holduntilstopped(int index) {
    if (index != 1 || heldnodes.load() != -1) return;
    heldnodes.store(0);
    // The calling thread stops the helpers when its time is up; the wait
    // ends then, or after a few seconds should it never come.
    for (int i = 0; i < 5000 && !helpersstopping(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(SearchThreads, AStopInTheWindowBeforeTheFlagIsClearedIsNotLost) {
    for (int cycle = 0; cycle < 3; ++cycle) {
        position p = startposition();
        resetsearch();
        heldnodes.store(-1);
        sethelperwindowhook(holduntilstopped);
        drive(p, 0.2);
        sethelperwindowhook(nullptr);
        EXPECT_EQ(heldnodes.load(), 0) << "the hook held helper 1";
        // Helper 1 was held from its first step to the stop: it visited no
        // node at all.
        EXPECT_EQ(helperrecord(1)->nodes, 0u) << cycle;
        EXPECT_TRUE(reachable(startposition(), p));
    }
}

// With every root move claimed the helpers go deeper on the first move
// instead of repeating a search the table answers with one node, so their
// root searches average many nodes.
TEST_F(SearchThreads, HelpersDoNotRepeatAnsweredSearches) {
    position p = startposition();
    searchinfo si = makesearchinfo(p);
    move best{};
    const uint64_t searches = helperrootsearches();
    fixeddepthsearch(&si, p, 13, best);
    const uint64_t done = helperrootsearches() - searches;
    ASSERT_GT(done, 0u);
    EXPECT_GT(helpernodes() / done, 50u) << helpernodes() << " nodes in " << done << " root searches";
}

// getmove as the host calls it after "set threads 4": a legal move, with
// the helpers taking part.
TEST_F(SearchThreads, GetmoveAfterSetThreads) {
    char reply[1024] = "";
    ASSERT_EQ(enginecommandtext("set threads 4", reply), 1) << reply;
    int32_t board[8][8] = {};
    const position start = startposition();
    positiontoboard(start, board);
    int32_t playnow = 0;
    char text[STATUSTEXTSIZE] = "";
    getmovebody(board, BLACK, 0.1, text, &playnow, 0);
    position after{};
    boardtoposition(board, after);
    after.color = WHITE;
    EXPECT_TRUE(reachable(start, after)) << text;
    // The setting is held to the processors the engine may run on (two on a
    // small CI machine).
    EXPECT_EQ(helpersstarted(), usablethreads(THREADS) - 1);
    EXPECT_EQ(stophelpers(), 0u);
    resetinterfacestate();
}

void quiet(const char*) {}

// Endgames the databases decide, searched on four threads: the lookup is
// shared by every thread.
TEST_F(SearchThreads, EndgameSearchWithTheDatabases) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "vorn-threads-db";
    fs::remove_all(folder);
    std::string problem;
    ASSERT_TRUE(testing::generatequietly(3, folder.string(), 2, problem)) << problem;
    char progress[1024] = "";
    ASSERT_GE(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 3);
    const position cases[] = {
        {0, (1u << 0) | (1u << 9), 0, 1u << 22, BLACK},  // two kings against one
        {0, 1u << 14, 1u << 6, 1u << 27, WHITE},         // a king and a man against a king
        {1u << 12, 0, 1u << 20, 1u << 30, BLACK},
    };
    for (const position& start : cases) {
        position p = start;
        drive(p, 0.2);
        EXPECT_TRUE(reachable(start, p)) << positiontext(start);
        EXPECT_EQ(stophelpers(), 0u);
    }
    dbfree();
    fs::remove_all(folder);
}

// setsearchthreads keeps to 1..MAXSEARCHTHREADS.
TEST_F(SearchThreads, ThreadCountIsClamped) {
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {7, 7}, {MAXSEARCHTHREADS, MAXSEARCHTHREADS},
                            {MAXSEARCHTHREADS + 1, MAXSEARCHTHREADS}};
    for (const auto& c : cases) {
        setsearchthreads(c[0]);
        EXPECT_EQ(searchthreads(), c[1]) << c[0];
    }
}

// All-scores mode and the analysis export on several threads.
TEST_F(SearchThreads, AllScoresAndAnalyze) {
    position p = startposition();
    drive(p, 0.05, INFO_ALLSCORES);
    EXPECT_TRUE(reachable(startposition(), p));
    EXPECT_EQ(std::strncmp(status, "d", 1), 0) << status;

    // The engine counts as initialised, so that analyze keeps this table.
    interfaceglobals.initdone = true;
    interfaceglobals.values.threads = THREADS;
    int32_t evaluation = 0;
    char text[STATUSTEXTSIZE] = "";
    const int value = analyzebody(startposition(), ANALYZE_DEPTH, 9, 0, &evaluation, text);
    EXPECT_LT(std::abs(value), 100) << text;
    EXPECT_EQ(stophelpers(), 0u);
    resetinterfacestate();
}

// bookgen on four threads: one value per legal move, the best among them,
// a won position still found won, and the helpers stopped after each move.
TEST_F(SearchThreads, BookgenValuesEveryMove) {
    testing::hostenvironment env;
    for (const char* text : {"B:W21-32:B1-12", "W:W19,23,24,27,28,30:B5,7,10,11,14,16"}) {
        position p{};
        std::string problem;
        ASSERT_TRUE(parsepositiontext(text, p, problem)) << text << problem;
        movelist list;
        const int legal = legalmoves(p, list);
        int32_t n = -1, values[MAXMOVES] = {};
        int reached = 0;
        const int best = bookgenbody(p, &n, values, BOOKGEN_DEPTH, 9, 0, &reached);
        EXPECT_EQ(n, legal) << positiontext(p);
        EXPECT_EQ(reached, 9);
        int top = -WINSCORE;
        for (int i = 0; i < n; ++i) top = std::max(top, static_cast<int>(values[i]));
        EXPECT_EQ(best, top) << positiontext(p);
        EXPECT_EQ(stophelpers(), 0u);
    }
    EXPECT_EQ(helpersstarted(), THREADS - 1) << "the helpers took part";
    const position won = {1u << 9, 0, 1u << 13, 0, BLACK};  // black takes the last white man
    int32_t n = 0, values[MAXMOVES] = {};
    EXPECT_GT(bookgenbody(won, &n, values, BOOKGEN_TIME, 0, 1, nullptr), 1900);
    resetinterfacestate();
}

// Both searches on four threads: each legal move within its hard limit,
// and the fixed-depth search's helpers stopped and counted.
TEST_F(SearchThreads, BothSearchesPlayLegalMovesOnEveryThread) {
    const std::vector<position> positions = testing::randomgamepositions(3, 2027);
    for (int setting : {FULLWIDTHSEARCH, SELECTIVESEARCH}) {
        ASSERT_EQ(choosesearch(setting), setting);
        for (size_t i = 0; i < positions.size() && i < 60; i += 4) {
            position p = positions[i];
            const position before = p;
            const auto start = std::chrono::steady_clock::now();
            drive(p, 0.02, INFO_HARDISMAXTIME);
            EXPECT_LT(secondssince(start), 2.0);
            EXPECT_TRUE(reachable(before, p)) << "search " << setting << ": " << positiontext(before);
        }
        // A shallow selective search can end before a helper on a busy
        // machine is given the processor: deepen until the helpers count.
        const position p = startposition();
        for (int depth = 13; depth <= 21; depth += 2) {
            searchinfo si = makesearchinfo(p);
            move best{};
            const int value = fixeddepthsearch(&si, p, depth, best);
            EXPECT_LT(std::abs(value), 100) << "search " << setting << " depth " << depth;
            EXPECT_TRUE(reachable(p, aftermove(p, best))) << "search " << setting << " depth " << depth;
            EXPECT_EQ(stophelpers(), 0u) << "search " << setting << " depth " << depth;
            if (helpernodes() > 0) break;
        }
        EXPECT_GT(helpernodes(), 0u) << "search " << setting;
    }
    resetsearchoptions();
}

}  // namespace
}  // namespace vorn
