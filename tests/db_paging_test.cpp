// Lookups in a set larger than the cache: a generated set of two to four
// pieces read through a cache of a few slots, so that nearly every block is
// paged in from its file and pushes another out. Every answer is checked
// against the material's value file, in slice order (neighbouring indices,
// as a search's nearby positions), along the moves of small game trees (the
// access of a search) and at random.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "db/databases.h"
#include "db/generate/generator.h"
#include "tests/generatedset.h"
#include "db/lookup.h"
#include "interface/hostboard.h"

namespace vorn::dbgen {
namespace {

namespace fs = std::filesystem;

constexpr int SLOTS = 4;
constexpr int LARGEST = 4;

void quiet(const char*) {}

// The set, generated once for the whole suite; its values read back from
// the value files alone.
class Paging : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, perhaps beside the others.
        folder = fs::temp_directory_path() / ("vorn-db-paging-" + std::to_string(getpid()));
        fs::remove_all(folder);
        std::string problem;
        ASSERT_TRUE(testing::generatequietly(LARGEST, folder.string(), 2, problem)) << problem;
        resetgenerator();
        for (const material& m : materialsupto(LARGEST, 3)) {
            ASSERT_TRUE(loadmaterial(generator.store, m, folder.string(), problem)) << problem;
        }
    }
    static void TearDownTestSuite() {
        resetgenerator();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void SetUp() override {
        char progress[1024] = "";
        dbcacheoptions options;
        options.slots = SLOTS;
        options.preload = false;
        ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet, options), LARGEST);
        ASSERT_EQ(database.cachesize, SLOTS);
        ASSERT_GT(database.totalblocks, 50 * SLOTS);
    }
    void TearDown() override { dbfree(); }

    // One lookup checked against the value file; positions with a capture
    // to make are not stored and not asked.
    void check(const position& p) {
        if (hascapture(p)) return;
        const int expected = valueof(generator.store, p);
        ASSERT_EQ(dblookup(p, 0, countpieces(p)), expected) << positiontext(p);
        ++asked;
    }

    // The counts add up: every lookup with block data was a hit or a read,
    // and no more slots hold blocks than there are.
    static void expectconsistent(const dbcachefigures& f) {
        EXPECT_EQ(f.failed, 0u);
        EXPECT_EQ(f.held, std::min<int64_t>(SLOTS, static_cast<int64_t>(f.blockreads)));
        EXPECT_EQ(f.evictions, f.blockreads > SLOTS ? f.blockreads - SLOTS : 0);
    }

    static fs::path folder;
    uint64_t asked = 0;
};

fs::path Paging::folder;

TEST_F(Paging, EveryPositionInSliceOrderAnswersAsItsValueFile) {
    for (const material& m : materialsupto(LARGEST, 3)) {
        for (const slicekey& k : storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k); ++i) {
                position p;
                if (!positionfromindex(k, i, p)) continue;
                check(p);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    const dbcachefigures f = dbcachestate();
    expectconsistent(f);
    // Each value block is read about once: neighbours share their block.
    const auto valueblocks = static_cast<uint64_t>(database.totalblocks - database.distances.blocks);
    EXPECT_GE(f.blockreads, valueblocks / 2);
    EXPECT_LE(f.blockreads, 2 * valueblocks);
    EXPECT_GT(f.evictions, 0u);
    EXPECT_GT(dbhitrate(f), 0.99);
    EXPECT_GT(asked, 4000000u);
}

// Small trees of moves from random roots, every node looked up (and its
// mirror, which reads the same block), as a search walks them.
TEST_F(Paging, TheLookupsOfASearchTreeAnswerAsTheValueFiles) {
    std::mt19937 random(20261231);
    const std::vector<material> four = materialsofsize(LARGEST, 3);
    uint64_t roots = 0;
    while (roots < 300) {
        const std::vector<slicekey> slices = storedslices(four[random() % four.size()]);
        const slicekey& k = slices[random() % slices.size()];
        position root;
        if (!positionfromindex(k, static_cast<uint32_t>(random() % slicesize(k)), root)) continue;
        ++roots;
        movelist first;
        const int n = legalmoves(root, first);
        check(root);
        for (int i = 0; i < n; ++i) {
            const position child = aftermove(root, first.moves[i]);
            if (blackpieces(child) == 0 || whitepieces(child) == 0) continue;
            check(child);
            check(mirrored(child));
            movelist second;
            const int m = legalmoves(child, second);
            for (int j = 0; j < m; ++j) {
                const position grandchild = aftermove(child, second.moves[j]);
                if (blackpieces(grandchild) == 0 || whitepieces(grandchild) == 0) continue;
                check(grandchild);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    const dbcachefigures f = dbcachestate();
    expectconsistent(f);
    RecordProperty("hitrate", std::to_string(dbhitrate(f)));
    EXPECT_GT(f.evictions, 0u);
    EXPECT_GT(f.hits, 0u);
    EXPECT_GT(asked, 3000u);
}

// Random positions of every size: most blocks are not in the cache. A
// memory-only lookup of a missing block reads nothing and says so; once
// read, the block answers from memory.
TEST_F(Paging, RandomPositionsAnswerAsTheValueFilesAndMissesArePagedIn) {
    std::mt19937 random(31122026);
    const std::vector<material> all = materialsupto(LARGEST, 3);
    uint64_t notcached = 0;
    while (asked < 100000) {
        const std::vector<slicekey> slices = storedslices(all[random() % all.size()]);
        const slicekey& k = slices[random() % slices.size()];
        position p;
        if (!positionfromindex(k, static_cast<uint32_t>(random() % slicesize(k)), p) || hascapture(p)) continue;
        if (random() % 2 == 0) p = mirrored(p);
        const int expected = valueof(generator.store, p);
        const uint64_t readsbefore = dbcachestate().blockreads;
        const int frommemory = dblookup(p, 1, countpieces(p));
        ASSERT_TRUE(frommemory == expected || frommemory == DB_NOTCACHED) << positiontext(p);
        ASSERT_EQ(dbcachestate().blockreads, readsbefore);
        if (frommemory == DB_NOTCACHED) {
            ++notcached;
            check(p);
            ASSERT_EQ(dblookup(p, 1, countpieces(p)), expected) << positiontext(p);
        } else {
            ++asked;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    const dbcachefigures f = dbcachestate();
    expectconsistent(f);
    RecordProperty("hitrate", std::to_string(dbhitrate(f)));
    EXPECT_EQ(f.notcached, notcached);
    EXPECT_GT(f.evictions, 10000u);
    EXPECT_LT(dbhitrate(f), 0.9);
}

// The counts start again at 0 on request; what the cache holds stays.
TEST_F(Paging, TheCountsStartAgainWhileTheBlocksStay) {
    // The first position without a capture in a slice with block data.
    position p{};
    bool found = false;
    for (const material& m : materialsofsize(LARGEST, 3)) {
        for (const slicekey& k : storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k) && !found; ++i) {
                dbprobeinfo where;
                found = positionfromindex(k, i, p) && !hascapture(p) &&
                        dbprobe(p, 1, countpieces(p), where) != DB_UNKNOWN && where.block >= 0;
            }
            if (found) break;
        }
        if (found) break;
    }
    ASSERT_TRUE(found);
    dbresetcounts();
    check(p);
    dbcachefigures f = dbcachestate();
    EXPECT_EQ(f.blockreads, 1u);
    EXPECT_EQ(f.hits, 0u);
    dbresetcounts();
    f = dbcachestate();
    EXPECT_EQ(f.blockreads + f.hits + f.notcached + f.evictions, 0u);
    EXPECT_EQ(f.held, 1);
    check(p);
    EXPECT_EQ(dbcachestate().hits, 1u);
}

}  // namespace
}  // namespace vorn::dbgen
