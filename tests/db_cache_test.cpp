// The block cache on a record of its own with three slots: memory-only
// probes, eviction of the least recently used block, hits on the tail, and
// reads that fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "db/blockcache.h"
#include "dbtestfiles.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int SLOTS = 3;
constexpr int BLOCKS = 10;

class BlockCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Block b is all bytes b, the last block half as long.
        std::vector<uint8_t> bytes;
        for (int b = 0; b < BLOCKS; ++b) bytes.insert(bytes.end(), b + 1 < BLOCKS ? DBBLOCKSIZE : DBBLOCKSIZE / 2, static_cast<uint8_t>(b));
        testing::writedbfile(folder / "db2.cpr", bytes);

        db = std::make_unique<databasestate>();
        cache.assign(SLOTS * DBBLOCKSIZE, 0);
        slots.assign(BLOCKS + 5, 0);
        lru.resize(SLOTS);
        for (int s = 0; s < SLOTS; ++s) lru[s] = lruentry{-1, s + 1 < SLOTS ? s + 1 : -1, s - 1};
        db->cache = cache.data();
        db->blockslot = slots.data();
        db->lru = lru.data();
        db->cachesize = SLOTS;
        db->maxblocks = BLOCKS + 5;
        db->head = 0;
        db->tail = SLOTS - 1;
        dbfile& f = db->files[0];
        f.blocks = std::make_unique<std::ifstream>((folder / "db2.cpr").string(), std::ios::binary);
        f.filebytes = static_cast<int64_t>(bytes.size());
    }
    void TearDown() override {
        db.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Global block b is block b of the file.
    fetchresult fetch(int b, bool cacheonly, int& firstbyte) {
        const uint8_t* bytes = nullptr;
        const fetchresult r = fetchblock(*db, b, 0, b, cacheonly, bytes);
        firstbyte = r == fetchresult::cached ? bytes[0] : -1;
        return r;
    }
    fetchresult fetch(int b, bool cacheonly = false) {
        int ignored = 0;
        return fetch(b, cacheonly, ignored);
    }

    // The blocks from the most to the least recently used slot.
    std::vector<int> order() const {
        std::vector<int> blocks;
        for (int s = db->head; s >= 0; s = db->lru[s].next) blocks.push_back(db->lru[s].block);
        // The list read backwards from the tail is the same.
        std::vector<int> back;
        for (int s = db->tail; s >= 0; s = db->lru[s].prev) back.insert(back.begin(), db->lru[s].block);
        EXPECT_EQ(blocks, back);
        return blocks;
    }

    fs::path folder;
    std::unique_ptr<databasestate> db;
    std::vector<uint8_t> cache;
    std::vector<int32_t> slots;
    std::vector<lruentry> lru;
};

TEST_F(BlockCache, AMemoryOnlyProbeOfAMissingBlockChangesNothing) {
    EXPECT_EQ(fetch(4, true), fetchresult::notcached);
    EXPECT_EQ(order(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(fetch(4), fetchresult::cached);
    EXPECT_EQ(fetch(5, true), fetchresult::notcached);
    EXPECT_EQ(order(), (std::vector<int>{4, -1, -1}));
    int first = -1;
    EXPECT_EQ(fetch(4, true, first), fetchresult::cached);
    EXPECT_EQ(first, 4);
}

TEST_F(BlockCache, AFullCacheEvictsTheLeastRecentlyUsedBlock) {
    for (int b : {1, 2, 3}) ASSERT_EQ(fetch(b), fetchresult::cached);
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));
    int first = -1;
    EXPECT_EQ(fetch(7, false, first), fetchresult::cached);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(order(), (std::vector<int>{7, 3, 2}));
    EXPECT_EQ(slots[1], 0);  // block 1 is no longer held
    EXPECT_EQ(fetch(1, true), fetchresult::notcached);
}

TEST_F(BlockCache, AHitOnTheTailMakesItsPredecessorTheTail) {
    for (int b : {1, 2, 3}) ASSERT_EQ(fetch(b), fetchresult::cached);
    int first = -1;
    EXPECT_EQ(fetch(1, true, first), fetchresult::cached);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(db->lru[db->tail].block, 2);
    // A hit in the middle and on the head.
    EXPECT_EQ(fetch(3), fetchresult::cached);
    EXPECT_EQ(fetch(3), fetchresult::cached);
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
}

TEST_F(BlockCache, AShortLastBlockIsPaddedAndABlockBeyondTheFileCachesNothing) {
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(fetchblock(*db, BLOCKS - 1, 0, BLOCKS - 1, false, bytes), fetchresult::cached);
    EXPECT_EQ(bytes[DBBLOCKSIZE / 2 - 1], BLOCKS - 1);
    EXPECT_EQ(bytes[DBBLOCKSIZE / 2], NOCODE);
    const std::vector<int> before = order();
    EXPECT_EQ(fetch(BLOCKS), fetchresult::failed);
    EXPECT_EQ(fetch(BLOCKS + 3), fetchresult::failed);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(slots[BLOCKS], 0);
    // The file is still readable afterwards.
    EXPECT_EQ(fetch(2), fetchresult::cached);
}

TEST_F(BlockCache, AFileThatShrankGivesAFailedRead) {
    fs::resize_file(folder / "db2.cpr", 3 * DBBLOCKSIZE + 10);
    const std::vector<int> before = order();
    EXPECT_EQ(fetch(5), fetchresult::failed);
    EXPECT_EQ(fetch(3), fetchresult::failed);  // shorter than the file held at set-up
    EXPECT_EQ(order(), before);
    EXPECT_EQ(fetch(1), fetchresult::cached);
}

}  // namespace
}  // namespace vorn
