// A lookup that reads a block from disk does not hold the cache's lock
// while it reads: with a read held up inside the file, lookups of cached
// blocks on other threads still answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "board/captures.h"
#include "db/blockcache.h"
#include "db/databases.h"
#include "db/generate/materials.h"
#include "db/lookup.h"
#include "generatedset.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

void quiet(const char*) {}

// A position without a capture whose value lies in a block of the given
// range of global blocks, found through where the lookup looks.
bool positioninblocks(int pieces, int64_t from, int64_t to, position& found, int& value) {
    for (const dbgen::material& m : dbgen::materialsofsize(pieces, 3)) {
        for (const slicekey& k : dbgen::storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k); i += 11) {
                position p;
                if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                dbprobeinfo info;
                const int v = dbprobe(p, 1, countpieces(p), info);
                if (info.block >= from && info.block < to) {
                    found = p;
                    value = v;
                    return true;
                }
            }
        }
    }
    return false;
}

TEST(DatabaseReads, ALookupReadingFromDiskLeavesTheCacheToTheOthers) {
    const fs::path folder = fs::temp_directory_path() / "vorn-readlock-set";
    fs::remove_all(folder);
    std::string problem;
    ASSERT_TRUE(testing::generatequietly(4, folder.string(), 2, problem)) << problem;
    // A cache of a few slots: the first blocks are preloaded, the rest read.
    dbcacheoptions options;
    options.slots = 8;
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet, options), 4);

    position cached{}, uncached{};
    int cachedvalue = 0, uncachedvalue = 0;
    ASSERT_TRUE(positioninblocks(2, 0, 1, cached, cachedvalue));
    ASSERT_TRUE(positioninblocks(4, 100, 200, uncached, uncachedvalue));
    ASSERT_NE(cachedvalue, DB_NOTCACHED);
    ASSERT_EQ(uncachedvalue, DB_NOTCACHED);

    // The reader of the uncached block stops inside the read of its file.
    database.readlocks[2].enter();  // db4's slot
    auto reader = std::async(std::launch::async, [&] { return dblookup(uncached, 0, countpieces(uncached)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto other = std::async(std::launch::async, [&] { return dblookup(cached, 0, countpieces(cached)); });
    const bool answered = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    database.readlocks[2].leave();
    ASSERT_TRUE(answered) << "a lookup of a cached block waited for another's read from disk";
    EXPECT_EQ(other.get(), cachedvalue);
    const int read = reader.get();
    EXPECT_TRUE(read == DB_WIN || read == DB_LOSS || read == DB_DRAW);
    EXPECT_EQ(dblookup(uncached, 1, countpieces(uncached)), read);  // now in the cache
    dbfree();
}

}  // namespace
}  // namespace vorn
