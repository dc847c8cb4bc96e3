// Position hashing and the transposition table: the fixed key tables, the
// incremental update, the packed entry and the replacement rule.
#include <gtest/gtest.h>

#include <vector>

#include "board/hashkeys.h"
#include "search/hashtable.h"
#include "search/searchstate.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

// Folds all 128 words into one, row by row, wrapping modulo 2^32. The multiplication by 31 weights
// each word by its place, so two keys that trade places normally change the result, which a plain
// sum would miss.
uint32_t rollinghash(const uint32_t (&table)[4][32]) {
    uint32_t h = 0;
    for (const auto& row : table) {
        for (uint32_t v : row) h = h * 31 + v;
    }
    return h;
}

TEST(HashKeys, TablesHoldTheBookFileValues) {
    // The book file stores these keys: every value counts, in order.
    EXPECT_EQ(rollinghash(keytable), 0x0d75403au);
    EXPECT_EQ(rollinghash(locktable), 0xb0a2ce88u);
    EXPECT_EQ(keytable[0][0], 0x2923be84u);
    EXPECT_EQ(locktable[3][31], 0x7dbfeeb0u);
}

TEST(HashKeys, MoveUpdateMatchesWholePositionAndUndoesItself) {
    // Positions from games and free placements run through the same check, so the incremental
    // update is not proved on game-like boards alone.
    std::vector<position> positions = testing::randomgamepositions(40, 7);
    const std::vector<position> placed = testing::randomplacements(300, 11);
    positions.insert(positions.end(), placed.begin(), placed.end());
    int moves = 0;
    for (const position& p : positions) {
        uint32_t key, lock;
        hashposition(p, key, lock);
        movelist list;
        const int n = legalmoves(p, list);
        for (int i = 0; i < n; ++i, ++moves) {
            uint32_t k = key, l = lock;
            hashmove(list.moves[i], k, l);
            uint32_t wantk, wantl;
            hashposition(aftermove(p, list.moves[i]), wantk, wantl);
            ASSERT_EQ(k, wantk);
            ASSERT_EQ(l, wantl);
            // Applying the same move a second time has to restore both words exactly, so hashmove
            // serves as its own undo.
            hashmove(list.moves[i], k, l);
            ASSERT_EQ(k, key);
            ASSERT_EQ(l, lock);
        }
    }
    // Guards against an empty pass: with no positions or no legal moves the loops above would
    // assert nothing.
    EXPECT_GT(moves, 1000);
}

// Both sides share one key and lock for the same pieces, so the side has to be told apart by the
// table entry, which is why probehash takes a colour.
TEST(HashKeys, SideToMoveIsNotHashed) {
    position p = startposition();
    uint32_t k1, l1, k2, l2;
    hashposition(p, k1, l1);
    p.color = WHITE;
    hashposition(p, k2, l2);
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(l1, l2);
}

class HashTable : public ::testing::Test {
protected:
    void SetUp() override {
        // 64 entries make 16 buckets of four slots. The key's low six bits pick the entry, so the
        // fixture's key lands on slots 56 to 59.
        ASSERT_EQ(allocatehashtable(64), 64u);
        resetsearch();
        si.hashkey = 0x12345678;  // bucket 0x38 & ~3 = 56
        si.hashlock = 0xabcdef01;
    }
    void TearDown() override { freesearch(); }

    hashentry* bucket() { return hashbucket(si.hashkey); }
    // The copy in found is dropped. The pointer returned leads to the slot in the table itself, so
    // tests can compare it with bucket() and read it after this call ends.
    hashentry* probe(int color) {
        hashentry found;
        return probehash(si.hashkey, si.hashlock, color, found);
    }
    // Builds an entry word with only depth, from bit 19, and age, in the top two bits; the other
    // fields stay zero. Depth 3 at age 1 gives 0x40180000. Ages above 3 would be shifted out.
    static uint32_t packed(int depth, int age) {
        return (static_cast<uint32_t>(depth) << 19) | (static_cast<uint32_t>(age) << 30);
    }

    searchinfo si{};
    position black = startposition();
};

// The key is masked with the entry count less one: a table is a power of two
// of entries, every one of which some key reaches.
TEST_F(HashTable, SizesArePowersOfTwoThatTheKeysReachWhole) {
    struct sizecase {
        size_t asked, got;
    };
    // Requests round down to a power of two, 1000 to 512, but never below one bucket of four, so 1
    // gives 4.
    const sizecase cases[] = {{10, 8}, {1, 4}, {4, 4}, {1000, 512}, {1024, 1024}, {13107200, 8388608}};
    for (const sizecase& c : cases) {
        ASSERT_EQ(allocatehashtable(c.asked), c.got) << c.asked;
        // With 8 entries the all-ones key masks to 7, and clearing the low two bits gives 4, which
        // is 8 - 4.
        EXPECT_EQ(hashbucket(0xffffffff), transpositiontable.entries + c.got - 4) << c.asked;  // the last bucket
        EXPECT_EQ(hashbucket(0), transpositiontable.entries) << c.asked;
    }
}

TEST_F(HashTable, PackedFieldsReadBack) {
    struct packcase {
        int value, depth, bestindex;
        int wantvalue, wantdepth, wantbest;
    };
    const packcase cases[] = {
        {-1999, 40, 3, -1999, 40, 3},  // sign extension of 12 bits
        {1999, 0, 0, 1999, 0, 0},      {2047, 511, 31, 2047, 511, 31}, {-2048, 8, 26, -2048, 8, 26},
        {0, 520, 27, 0, 8, 27},        // only 9 bits of depth are kept
        {5, 12, 32, 5, 12, NOHASHMOVE},  // an index beyond the 5-bit field is not kept
        {5, 12, 100, 5, 12, NOHASHMOVE},
    };
    for (const packcase& c : cases) {
        resetsearch();
        // Passing value - 1 as beta makes each case a lower bound. Depth 520 is 512 + 8 and reads
        // back as 8, whereas index 32 must become NOHASHMOVE: cut to five bits it would name move
        // 0.
        hashstore(&si, black, c.value, c.value - 1, c.depth, move{}, c.bestindex);
        const hashentry* e = probe(BLACK);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(entryvalue(e->data), c.wantvalue) << c.value;
        EXPECT_EQ(entrydepth(e->data), c.wantdepth) << c.depth;
        EXPECT_EQ(entrybest(e->data), c.wantbest) << c.bestindex;
        EXPECT_FALSE(entryupper(e->data));  // value > beta: a lower bound
    }
    hashstore(&si, black, 10, 10, 4, move{}, 0);
    EXPECT_TRUE(entryupper(probe(BLACK)->data));  // value <= beta
}

TEST_F(HashTable, ProbeTellsTheSidesApartButStoreDoesNot) {
    position white = black;
    white.color = WHITE;
    hashstore(&si, black, 100, 0, 8, move{}, 1);
    EXPECT_NE(probe(BLACK), nullptr);
    EXPECT_EQ(probe(WHITE), nullptr);
    // The store matches on the lock alone, so White's shallower result overwrites Black's entry
    // and Black's probe then finds nothing.
    hashstore(&si, white, -50, 0, 4, move{}, 2);
    EXPECT_EQ(probe(BLACK), nullptr);
    const hashentry* e = probe(WHITE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, bucket());  // the same slot, rewritten
    EXPECT_EQ(bucket()[1].lock, 0u);
}

TEST_F(HashTable, ProbeStopsAtTheFirstEmptySlot) {
    bucket()[0] = hashentry{7, packed(4, 0)};
    bucket()[2] = hashentry{si.hashlock, packed(4, 0) | (1u << 17)};  // unreachable behind the hole
    EXPECT_EQ(probe(BLACK), nullptr);
    // An unrelated nonzero lock closes the hole, and the scan now goes on to slot 2. A zero lock
    // means empty, so slots must be filled from the front without gaps.
    bucket()[1] = hashentry{9, packed(4, 0)};
    EXPECT_EQ(probe(BLACK), &bucket()[2]);
}

TEST_F(HashTable, UpdateInPlaceKeepsAgeAndPvMark) {
    si.searchage = 2;
    hashstore(&si, black, 30, 0, 12, move{}, 4);
    EXPECT_EQ(entryage(bucket()[0].data), 0);  // a fresh slot starts at age 0
    bucket()[0].data |= HASH_PVBIT | (1u << 30);
    // The age must stay 1, neither raised to the current search's 2 nor reset to 0 as in a fresh
    // slot.
    hashstore(&si, black, -30, 0, 4, move{}, 5);  // shallower, still rewritten
    const uint32_t d = bucket()[0].data;
    EXPECT_EQ(entrydepth(d), 4);
    EXPECT_EQ(entryvalue(d), -30);
    EXPECT_EQ(entrybest(d), 5);
    EXPECT_TRUE(entrypv(d));
    EXPECT_EQ(entryage(d), 1);
}

// Age outweighs depth in these cases, and depth decides among slots of equal age, the first
// winning a tie. Age is the distance modulo 4: in search 0, an entry of age 1 is three searches
// old and one of age 3 only one.
TEST_F(HashTable, ReplacementTakesTheSlotLeastWorthKeeping) {
    struct slotstate {
        int depth, age;
    };
    struct replacecase {
        const char* what;
        int searchage;
        slotstate slots[4];
        int victim;
    };
    const replacecase cases[] = {
        {"smallest depth of the current search", 1, {{9, 1}, {3, 1}, {7, 1}, {5, 1}}, 1},
        {"first of equal depths", 3, {{6, 3}, {6, 3}, {6, 3}, {6, 3}}, 0},
        {"first of equal lowest", 0, {{8, 0}, {2, 0}, {9, 0}, {2, 0}}, 1},
        {"depth 100 three searches ago before depth 0 now", 3, {{0, 3}, {0, 3}, {100, 0}, {0, 3}}, 2},
        {"age counts modulo 4", 0, {{10, 0}, {10, 1}, {10, 3}, {10, 2}}, 1},
        {"depth 479 one search ago goes before depth 0 now", 2, {{0, 2}, {479, 1}, {500, 2}, {30, 2}}, 1},
        {"two searches ago", 2, {{10, 2}, {200, 1}, {0, 0}, {30, 2}}, 2},
    };
    for (const replacecase& c : cases) {
        resetsearch();
        si.searchage = c.searchage;
        // Locks 100 to 103 are nonzero and differ from si.hashlock, so no slot is empty or
        // matching and the store has to evict one.
        for (int i = 0; i < 4; ++i) bucket()[i] = hashentry{100u + static_cast<uint32_t>(i), packed(c.slots[i].depth, c.slots[i].age)};
        // The mark is planted on the victim to show that a replacement drops it, unlike an update
        // in place.
        bucket()[c.victim].data |= HASH_PVBIT;
        hashstore(&si, black, 77, 0, 16, move{}, 3);
        for (int i = 0; i < 4; ++i) {
            if (i == c.victim) {
                EXPECT_EQ(bucket()[i].lock, si.hashlock) << c.what;
                // An evicting store stamps the current search's age, while a store into an empty
                // slot leaves age 0.
                EXPECT_EQ(entryage(bucket()[i].data), c.searchage) << c.what;
                EXPECT_FALSE(entrypv(bucket()[i].data)) << c.what;
                EXPECT_EQ(entryvalue(bucket()[i].data), 77) << c.what;
            } else {
                EXPECT_EQ(bucket()[i].lock, 100u + static_cast<uint32_t>(i)) << c.what;
            }
        }
    }
}

// A store above beta adds its depth to the history total, and to the counter for the move's from
// and to squares when it has them.
TEST_F(HashTable, FailHighCreditsTheHistoryOfTheBestMove) {
    const move step{(1u << 9) | (1u << 13), 0, 0, 0};  // bit 9 to bit 13
    hashstore(&si, black, 10, 20, 8, step, 0);         // fail low: nothing
    EXPECT_EQ(si.history.total, 0u);
    hashstore(&si, black, 30, 20, 8, step, 0);
    EXPECT_EQ(si.history.total, 8u);
    EXPECT_EQ(si.history.counts[9][13], 8);
    const move loop{0, 0, 0, (1u << 17) | (1u << 18)};  // captures only: no signature
    position w = black;
    w.color = WHITE;
    hashstore(&si, w, 30, 20, 4, loop, 0);
    // The total grows by the depth, 8 + 4, even though this move gives no pair of squares to
    // credit.
    EXPECT_EQ(si.history.total, 12u);
}

}  // namespace
}  // namespace vorn
