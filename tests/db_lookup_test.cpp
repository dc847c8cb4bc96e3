// The lookup in database files the tests write: every position of the
// written slices decodes to its value in both colours, the worked example's
// slice and index, the limits of a set, and damaged, missing and hostile
// files (a log line and DB_UNKNOWN, never a read outside a table).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/databases.h"
#include "db/lookup.h"
#include "platform/platform.h"
#include "dbtestset.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::testslice;

// The callbacks handed to dbinit append to these two lists. They sit outside the fixture because
// the callbacks are plain functions without a fixture object to write to. init empties both before
// it calls dbinit, so a check on them sees the lines of the latest initialisation alone.
std::vector<std::string> loglines;
void capturelog(const char* text) { loglines.emplace_back(text); }
std::vector<std::string> consolelines;
void captureconsole(const char* text) { consolelines.emplace_back(text); }

// Gives each test a new folder of its own, into which it writes the files it needs before it calls
// init. The database object is global, so the tests are kept apart by TearDown, which releases it
// and puts the real system calls back.
class Databases : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-db-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the folder is taken
        // from pattern only after the call. If it fails, the test body is skipped, TearDown still
        // runs, and the empty folder path gives it nothing to delete.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        loglines.clear();
    }
    void TearDown() override {
        // The databases are released before their files are deleted. Resetting database.system
        // then removes any reserve or physicalmemory replacement a test has put in, which would
        // otherwise act on the next test as well.
        dbfree();
        database.system = dbsystemcalls{};
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // An empty path stands for the test's own folder here, so a test of dbinit's own handling of
    // an empty path has to call dbinit directly. The default of 1536 is the cache setting in MB.
    int init(int64_t cachemb = 1536, const std::string& path = "") {
        loglines.clear();
        consolelines.clear();
        return dbinit(cachemb, path.empty() ? folder.string() : path, progress, sizeof progress, capturelog,
                      captureconsole);
    }

    // Matches part of a line, since the log texts carry paths and line breaks around the part a
    // test looks for. Tests that need the exact line or its place in the order search loglines
    // themselves.
    static bool logged(const std::string& part) {
        for (const std::string& line : loglines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path folder;
    char progress[1024] = "";
};

// Takes the counts from the position itself, so the two agree. A test of counts that do not fit
// calls dblookup directly.
int lookup(const position& p, int cacheonly = 0) { return dblookup(p, cacheonly, countpieces(p)); }

// Looks up every position of a written slice, and its colour-exchanged twin;
// returns the number of positions checked.
int expectslice(const testslice& s, int expected = -1) {
    // Counts only the indexes that give a position, so it can end below slicesize. Callers compare
    // the result with 0 because a slice with nothing to check would otherwise pass unnoticed.
    int checked = 0;
    for (uint32_t i = 0; i < slicesize(s.key); ++i) {
        position p;
        if (!positionfromindex(s.key, i, p)) continue;
        // A given expected value overrides the slice's own, which is how callers ask for
        // DB_UNKNOWN or DB_WIN throughout. Without one, a slice of a single value answers with
        // that value, and the others with their digit plus 1, so digit 0 is looked up as value 1.
        const int value = expected >= 0 ? expected : s.single != 0 ? s.single : s.digit(i) + 1;
        if (lookup(p) != value || lookup(mirrored(p)) != value) {
            ADD_FAILURE() << "slice " << slicenumber(s.key) << " index " << i << ": " << lookup(p) << " and "
                          << lookup(mirrored(p)) << ", expected " << value;
            // The first mismatch ends the slice, so a broken slice adds one failure and not
            // thousands. The count returned is then only of the positions that matched before it.
            return checked;
        }
        ++checked;
    }
    return checked;
}

TEST_F(Databases, EveryPositionDecodesToItsValueInBothColours) {
    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    int checked = 0;
    for (const auto& file : testing::testsetslices()) {
        for (const testslice& s : file) checked += expectslice(s);
    }
    EXPECT_GT(checked, 200000);
    // Everything was preloaded: no lookup read a block.
    EXPECT_EQ(database.counts.blockreads, 0u);
    // The files of this set fit into the cache as a whole, so each block is loaded during dbinit.
    // This equality explains the zero block reads above: there was no block left to fetch.
    EXPECT_EQ(database.preloaded, database.totalblocks);
    EXPECT_GT(database.totalblocks, 20);
}

TEST_F(Databases, WorkedExampleIsIndex121OfSlice2945) {
    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    // A man on bit 9 against a king on bit 0. The position is answered through its
    // colour-exchanged twin, so slice and index below are those of the twin, and info.mirrored is
    // set.
    const position p{1u << 9, 0, 0, 1u << 0, BLACK};
    dbprobeinfo info;
    EXPECT_EQ(dbprobe(p, 0, countpieces(p), info), testing::steppeddigit(121) + 1);
    EXPECT_EQ(info.slice, 2945);
    EXPECT_EQ(info.index, 121u);
    EXPECT_TRUE(info.mirrored);
    EXPECT_EQ(info.block, 0);
}

// Walks through one small set from initialisation to release: the sizes chosen, the log, the
// positions that must be turned down, and the state after dbfree.
TEST_F(Databases, LimitsCacheAndLogOfASmallSet) {
    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    EXPECT_EQ(database.maxperside, 3);
    EXPECT_EQ(database.cachesize, 2000);
    // The cache is 2000 blocks of 1 KB, and the whole-number division 2000 / 1024 gives 1 MB. The
    // setting of 1536 has no part in it at this size.
    EXPECT_EQ(dbcachemb(), 1);
    const std::string f = folder.string() + "/";
    EXPECT_EQ(std::string(dbdetails()), f + "db2.idx\n" + f + "db3.idx\n" + f + "db4.idx\n");
    EXPECT_TRUE(logged("db search path is:"));
    EXPECT_TRUE(logged(folder.string()));
    EXPECT_TRUE(logged("allocated 1 KB for indexing") || logged("allocated 0 KB for indexing"));
    EXPECT_TRUE(logged("\nallocated 2000 KB for DB cache "));

    // Five pieces, four on one side: beyond the set, unknown at once.
    EXPECT_EQ(lookup(position{0x1u, 0x20000u, 0, 0x300000u, BLACK} ), DB_UNKNOWN);
    // Four kings against one break both limits: five pieces where the set ends at four, and four
    // on a side where maxperside is 3.
    EXPECT_EQ(lookup(position{0, 0xf0u, 0, 0x1u << 30, BLACK}), DB_UNKNOWN);
    // Counts that do not match the position cannot lead outside the table.
    const position twelve = startposition();
    // These counts add up to two pieces and so pass the limits of the set, while the position
    // holds far more. The index worked out from such a mismatch has to be caught separately.
    EXPECT_EQ(dblookup(twelve, 0, piececount{1, 0, 1, 0}), DB_UNKNOWN);
    // A slice no file describes.
    EXPECT_EQ(lookup(position{1u << 5, 0, 1u << 26, 1u << 1, BLACK}), DB_UNKNOWN);
    dbfree();
    EXPECT_EQ(dbcachemb(), 0);
    EXPECT_EQ(database.maxpieces, 0);
    EXPECT_EQ(lookup(position{0, 1u << 5, 0, 1u << 20, BLACK}), DB_UNKNOWN);
}

TEST_F(Databases, SingleValueSlicesAnswerWithoutTheCache) {
    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    // The head is noted after preloading and compared after the lookups. Both slices hold one
    // value throughout, so the index alone answers and the order of the cached blocks stays as it
    // was.
    const int32_t head = database.head;
    const auto files = testing::testsetslices();
    EXPECT_GT(expectslice(files[0][2]), 0);
    EXPECT_GT(expectslice(files[1][3]), 0);
    EXPECT_EQ(database.head, head);
}

// An empty folder is not an error: dbinit returns 0 and still sets up the 2000-block cache, which
// is why dbcachemb reports 1 and not 0.
TEST_F(Databases, NoDatabasesGiveNoPiecesAndASmallCache) {
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(dbcachemb(), 1);
    EXPECT_EQ(std::string(dbdetails()), "");
    EXPECT_EQ(lookup(position{0, 1u, 0, 1u << 20, BLACK}), DB_UNKNOWN);
}

TEST_F(Databases, AMissingBlockFileLeavesItsSlicesUnknown) {
    testing::writetestset(folder);
    fs::remove(folder / "db3.cpr");
    ASSERT_EQ(init(), 4);
    // Slots count from 0 for db2, so db3 is slot 1. The result of init stays 4 because db4 is
    // still found after the gap.
    EXPECT_TRUE(logged("\ndbfp[1] is null! (" + (folder / "db3.cpr").string() + ")"));
    const auto files = testing::testsetslices();
    EXPECT_GT(expectslice(files[1][0], DB_UNKNOWN), 0);
    // This slice has a single value and needs no block, yet it is unknown too: without its block
    // file, nothing of db3's index is used.
    EXPECT_GT(expectslice(files[1][3], DB_UNKNOWN), 0);
    // The files after it keep their own blocks.
    EXPECT_GT(expectslice(files[2][0]), 0);
    EXPECT_GT(expectslice(files[0][0]), 0);
}

TEST_F(Databases, AMissingIndexFileEndsTheSetBelowIt) {
    testing::writetestset(folder);
    fs::remove(folder / "db3.idx");
    EXPECT_EQ(init(), 4);  // two pieces still count as the smallest set
    // The largest size found and the size the limits are built for differ here: largest is 2,
    // while init returns 4. db4 is complete on disk but lies behind the gap, so its slices stay
    // unknown.
    EXPECT_EQ(database.largest, 2);
    const auto files = testing::testsetslices();
    EXPECT_GT(expectslice(files[0][0]), 0);
    EXPECT_GT(expectslice(files[2][0], DB_UNKNOWN), 0);
}

TEST_F(Databases, ABlockFileShorterThanItsIndexLeavesOutTheSlicesBeyondIt) {
    testing::writetestset(folder);
    // Cuts db4 down to its first 10 blocks while its index still names later ones. The slice
    // checked below starts past the cut, so it must be dropped as a whole.
    fs::resize_file(folder / "db4.cpr", 10 * DBBLOCKSIZE);
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged("slices beyond the end are left out"));
    const auto files = testing::testsetslices();
    EXPECT_GT(expectslice(files[2][1], DB_UNKNOWN), 0);
    EXPECT_GT(expectslice(files[1][0]), 0);
}

TEST_F(Databases, DamagedBytesGiveUnknown) {
    testing::writetestset(folder);
    // Every byte of db3 from the third block on is no code.
    std::vector<uint8_t> bytes = testing::buildtestdatabase(testing::testsetslices()[1]).blocks;
    // Makes sure the fill below has blocks to damage, and that the iterator two blocks in lies
    // inside the vector.
    ASSERT_GT(bytes.size(), size_t{3 * DBBLOCKSIZE});
    std::fill(bytes.begin() + 2 * DBBLOCKSIZE, bytes.end(), NOCODE);
    testing::writedbfile(folder / "db3.cpr", bytes);
    ASSERT_EQ(init(), 4);
    const testslice s = testing::testsetslices()[1][1];  // blocks 1 to 5
    int good = 0, unknown = 0;
    for (uint32_t i = 0; i < slicesize(s.key); ++i) {
        position p;
        if (!positionfromindex(s.key, i, p)) continue;
        const int value = lookup(p);
        if (value == DB_UNKNOWN) {
            ++unknown;
        } else {
            // A damaged block may cost an answer but must not give a wrong one, so each position
            // is either unknown or exactly right. The first wrong value ends the test.
            ASSERT_EQ(value, s.digit(i) + 1) << i;
            ++good;
        }
    }
    EXPECT_EQ(good, 660);  // all of block 1
    EXPECT_GT(unknown, 1000);
}

TEST_F(Databases, MoreBlocksThanUsualGrowTheBlockPointerArray) {
    testing::writetestset(folder);
    // db4 with 301 blocks, more than the 250 usual for up to four pieces: a
    // slice of wins in its last block.
    testing::writedbfile(folder / "db4.idx", std::string("BASE0,2,0,2,0,0,b:300/0\n"));
    // Blocks count from 0, so the index's block 300 is the last of 301.
    testing::writedbfile(folder / "db4.cpr", std::vector<uint8_t>(301 * DBBLOCKSIZE, 138));
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged("the files hold 308 blocks, more than the 250 usual for 4 pieces"));
    // db2 and db3 bring 7 blocks and db4 brings 301. The array grows to exactly that sum, not to a
    // rounded size.
    EXPECT_EQ(database.maxblocks, 308);
    EXPECT_EQ(lookup(position{0, 0x3u, 0, 0x3u << 28, BLACK}), DB_WIN);
    EXPECT_GT(expectslice(testing::testsetslices()[1][0]), 0);
}

TEST_F(Databases, UpToSixPiecesTheCacheHoldsEveryBlock) {
    testing::writetestset(folder);
    // A db5 of 2501 blocks, more than the 2000 of the usual cache.
    testing::writedbfile(folder / "db5.idx", std::string("BASE0,3,0,2,0,0,b:2500/0\n"));
    testing::writedbfile(folder / "db5.cpr", std::vector<uint8_t>(2501 * DBBLOCKSIZE, 138));
    ASSERT_EQ(init(), 5);
    // The 37 blocks are those of db2, db3 and db4. With db5's 2501 the cache needs 2538 slots, and
    // 2538 / 1024 gives the 2 MB below.
    EXPECT_EQ(database.cachesize, 37 + 2501);
    EXPECT_EQ(database.preloaded, 37 + 2501);
    EXPECT_EQ(dbcachemb(), 2);
    EXPECT_EQ(lookup(position{0, 0x7u, 0, 0x3u << 28, BLACK}), DB_WIN);
    EXPECT_EQ(database.counts.blockreads, 0u);
}

TEST_F(Databases, BlockNumbersBeyondAnyRealSetAreNotTakenIn) {
    testing::writetestset(folder);
    // An index that names a block far beyond its small block file.
    testing::writedbfile(folder / "db4.idx", std::string("BASE0,2,0,2,0,0,b:200000000/0\nBASE1,1,1,1,4,3,b:0/0\n"));
    testing::writedbfile(folder / "db4.cpr", std::vector<uint8_t>(DBBLOCKSIZE, 138));
    // The size of the block file decides what is taken in, not the number in the index. Only the
    // slice at block 200000000 is dropped, and the total grows by the one block really there, to
    // 8.
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged("1 slices beyond the end are left out"));
    EXPECT_EQ(database.totalblocks, 7 + 1);
    EXPECT_EQ(lookup(position{0, 0x3u, 0, 0x3u << 28, BLACK}), DB_UNKNOWN);
    const testing::testslice s = testing::testsetslices()[2][1];
    EXPECT_GT(expectslice(s, DB_WIN), 0);  // the slice of the one block: every position a win (runs of 10000)
}

TEST_F(Databases, GarbledIndexFilesKeepWhatWasReadBeforeTheDamage) {
    testing::writetestset(folder);
    const auto files = testing::testsetslices();
    const testing::testdatabase db3 = testing::buildtestdatabase(files[1]);
    struct garbledcase {
        const char* what;
        std::string index;
    };
    // In each case the damage follows a complete and sound index, so what was read before it can
    // be checked. The last case is well formed in its fields but names db3's first slice again,
    // now starting at byte 1023 of block 0.
    const garbledcase cases[] = {
        {"truncated in a head", db3.index + "BASE1,1"},
        {"junk", db3.index + "\x01\x02garbage\xff"},
        {"a bad value", db3.index + "BASE0,3,0,0,0,0,b:x"},
        {"a second copy shifted", db3.index + "BASE0,2,0,1,0,0,b:0/1023 1 2 3 4"},
    };
    for (const garbledcase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::writedbfile(folder / "db3.idx", c.index);
        // Initialises again over the set of the previous case, without a dbfree between them.
        ASSERT_EQ(init(), 4);
        EXPECT_GT(expectslice(files[2][0]), 0);
        // c.what is a plain character pointer, so it is turned into a string first; comparing it
        // with the literal directly would compare addresses.
        if (std::string(c.what) != "a second copy shifted") {
            EXPECT_GT(expectslice(files[1][0]), 0);
        } else {
            // The slice now points at the wrong bytes: wrong values perhaps,
            // but never a read outside a block.
            for (uint32_t i = 0; i < slicesize(files[1][0].key); i += 7) {
                position p;
                if (positionfromindex(files[1][0].key, i, p)) {
                    const int v = lookup(p);
                    // No particular value can be expected from misplaced bytes, so only the range
                    // of valid answers is checked, on every seventh index.
                    EXPECT_TRUE(v >= DB_UNKNOWN && v <= DB_DRAW);
                }
            }
        }
    }
}

TEST_F(Databases, AnIndexFileLargerThanAnyRealOneIsNotRead) {
    testing::writetestset(folder);
    // Stretches the index to 65 MB. Unlike a missing index file, a refused one does not end the
    // search: db3 is unknown, but db4 is still read.
    fs::resize_file(folder / "db3.idx", 65 << 20);
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged("not read, larger than any index file"));
    const auto files = testing::testsetslices();
    EXPECT_GT(expectslice(files[1][0], DB_UNKNOWN), 0);
    EXPECT_GT(expectslice(files[2][0]), 0);
}

TEST_F(Databases, EmptyAndRelativeFoldersAreReadWithoutChangingDirectory) {
    testing::writetestset(folder / "sets" / "small");
    // The working directory belongs to the whole process, so it is noted here and put back at the
    // end. The checks in between use EXPECT, which lets the test go on to that last line after a
    // failure.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(init(1536, "sets/small"), 4);
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_GT(expectslice(testing::testsetslices()[0][0]), 0);
    EXPECT_EQ(std::string(dbdetails()).substr(0, 18), "sets/small/db2.idx");

    fs::current_path(folder / "sets" / "small");
    loglines.clear();
    // Calls dbinit directly because init would replace the empty path by the folder. It also
    // passes no console callback, and loglines has to be cleared by hand first.
    EXPECT_EQ(dbinit(1536, "", progress, sizeof progress, capturelog, nullptr), 4);
    EXPECT_TRUE(logged("(the working directory)"));
    EXPECT_EQ(std::string(dbdetails()).substr(0, 8), "db2.idx\n");
    EXPECT_GT(expectslice(testing::testsetslices()[2][1]), 0);
    fs::current_path(before);
}

TEST_F(Databases, RepeatedInitialisationAndTeardown) {
    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    // The second call has to replace a set that is still loaded. The two dbfree calls below check
    // the opposite end: releasing when nothing is held must do no harm.
    ASSERT_EQ(init(), 4);
    EXPECT_GT(expectslice(testing::testsetslices()[1][0]), 0);
    dbfree();
    dbfree();
    EXPECT_EQ(lookup(position{0, 1u, 0, 1u << 20, BLACK}), DB_UNKNOWN);
    ASSERT_EQ(init(), 4);
    // To callers dbleave looks like dbfree: no pieces and no cache. TearDown then calls dbfree on
    // a set already left, so that order has to work too.
    dbleave();
    EXPECT_EQ(database.maxpieces, 0);
    EXPECT_EQ(dbcachemb(), 0);
}

TEST(DatabaseLimits, CacheSizesAreComputedIn64Bits) {
    struct limitcase {
        int largest;
        int64_t mb;
        int maxpieces;
        int64_t blocks;
    };
    // Up to six pieces the size is fixed whatever the setting. From seven on it is the setting
    // times 1024 blocks, with at least 65536: 20 MB would be 20480 blocks and is raised, as is a
    // negative setting. At 2048 MB the 2097152 blocks of 1 KB come to 2^31 bytes, one more than a
    // signed 32-bit number holds.
    const limitcase cases[] = {
        {0, 1536, 0, 2000},          {2, 1536, 4, 2000},        {4, 1536, 4, 2000},
        {5, 1536, 5, 2000},          {6, 1536, 6, 42000},       {7, 20, 7, 65536},
        {8, 1536, 8, 1572864},       {8, 2048, 8, 2097152},     {8, 4096, 8, 4194304},
        {8, INT32_MAX, 8, int64_t{INT32_MAX} * 1024},           {7, -5, 7, 65536},
    };
    for (const limitcase& c : cases) {
        const dblimits l = limitsforsize(c.largest, c.mb);
        EXPECT_EQ(l.maxpieces, c.maxpieces) << c.largest;
        EXPECT_EQ(l.cacheblocks, c.blocks) << c.largest << " " << c.mb;
    }
}

TEST_F(Databases, EightPieceFilesAloneMakeTheLargestSizeEight) {
    testing::writedbfile(folder / "db8_2222.cpr", std::vector<uint8_t>(DBBLOCKSIZE, 81));
    // The block file alone makes the size 8, though no slice can be read without its index. The
    // setting of 20 MB is raised to 65536 blocks, which is 64 MB.
    EXPECT_EQ(init(20), 8);
    EXPECT_EQ(database.cachesize, 65536);
    EXPECT_EQ(dbcachemb(), 64);
    EXPECT_TRUE(logged("could not find the expected index file!"));
    EXPECT_TRUE(logged("trying to parse:"));
    // Every split is reported on the console, in slot order, also the one
    // whose block file is there without its index file.
    std::vector<std::string> expected;
    // Slots from 6 on are the split files, whose missing parts go to the console; the first six
    // are reported in the log and collected by slotlines.
    for (int slot = 6; slot < DBFILECOUNT; ++slot) {
        std::string line(1, '\n');
        line += (folder / dbfilename(slot, "cpr")).string() + ": dbfp[" + std::to_string(slot) + "] is null!";
        expected.push_back(line);
    }
    std::vector<std::string> nulls;
    for (const std::string& line : consolelines) {
        if (line.find("is null!") != std::string::npos) nulls.push_back(line);
    }
    // Comparing the whole lists catches a missing slot, an extra one and a wrong order alike.
    EXPECT_EQ(nulls, expected);
}

// The slot lines of the first six files, in order.
std::vector<std::string> slotlines() {
    std::vector<std::string> lines;
    for (size_t i = 0; i < loglines.size(); ++i) {
        // In the lines for the small sizes "dbfp[" follows a single line break, at place 1. The
        // lines for split files have a path in front of it, so the bound of 3 leaves them out.
        if (loglines[i].find("dbfp[") != std::string::npos && loglines[i].find("dbfp[") < 3) {
            lines.push_back(loglines[i]);
        } else if (loglines[i] == "database found:" && i + 1 < loglines.size()) {
            // A file that was found is logged in two lines, the heading and then its path. They
            // are joined here so that each slot gives one entry.
            lines.push_back("found " + loglines[i + 1]);
        }
    }
    return lines;
}

TEST_F(Databases, EverySlotOfTheSmallSizesIsReported) {
    const auto null = [&](int slot) {
        return "\ndbfp[" + std::to_string(slot) + "] is null! (" + (folder / dbfilename(slot, "cpr")).string() +
               ")";
    };
    const auto found = [&](int slot) { return "found " + (folder / dbfilename(slot, "cpr")).string(); };
    // No databases at all: six null slots.
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(slotlines(), (std::vector<std::string>{null(0), null(1), null(2), null(3), null(4), null(5)}));

    testing::writetestset(folder);
    ASSERT_EQ(init(), 4);
    EXPECT_EQ(slotlines(), (std::vector<std::string>{found(0), found(1), found(2), null(3), null(4), null(5)}));

    // A block file without its index file is not opened, and is reported.
    fs::remove(folder / "db3.idx");
    ASSERT_EQ(init(), 4);
    // Without db3.idx the search stops at slot 1, so slot 2 is reported as null as well, although
    // both files of db4 are present.
    EXPECT_EQ(slotlines(), (std::vector<std::string>{found(0), null(1), null(2), null(3), null(4), null(5)}));
}

TEST_F(Databases, FilesBeyondTheBoundOfTheirSizeAreRefused) {
    testing::writetestset(folder);
    // A db4 naming block 4999 of a sparse block file: 20 times the 250
    // blocks of up to four pieces, which would all be cached and preloaded.
    testing::writedbfile(folder / "db4.idx", std::string("BASE0,2,0,2,0,0,b:4999/0\n"));
    testing::writedbfile(folder / "db4.cpr", std::vector<uint8_t>(DBBLOCKSIZE, 138));
    fs::resize_file(folder / "db4.cpr", 5000 * DBBLOCKSIZE);
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged(folder.string() + "/db4.idx: 5000 blocks, with the 7 before more than the 1000 the databases "
                       "may hold (4 times the 250 usual for 4 pieces); left out"));
    // The refused file leaves no trace in the sizes: cache and pointer array keep their usual 2000
    // and 250, and only the 7 blocks of db2 and db3 are loaded.
    EXPECT_EQ(database.cachesize, 2000);
    EXPECT_EQ(database.maxblocks, 250);
    EXPECT_EQ(database.totalblocks, 7);
    EXPECT_EQ(database.preloaded, 7);
    EXPECT_TRUE(logged("\ndbfp[2] is null! (" + (folder / "db4.cpr").string() + ")"));
    EXPECT_EQ(lookup(position{0, 0x3u, 0, 0x3u << 28, BLACK}), DB_UNKNOWN);
    EXPECT_GT(expectslice(testing::testsetslices()[1][0]), 0);  // the files before it stay

    // Within four times the table the file is taken in, the cache grown to it.
    fs::resize_file(folder / "db4.cpr", 900 * DBBLOCKSIZE);
    // Block 899 is the last of 900, and with the 7 before it the set has 907 blocks, within the
    // bound of 1000.
    testing::writedbfile(folder / "db4.idx", std::string("BASE0,2,0,2,0,0,b:899/0\n"));
    ASSERT_EQ(init(), 4);
    EXPECT_EQ(database.maxblocks, 907);
    EXPECT_EQ(database.preloaded, 907);
}

TEST_F(Databases, GrowthStaysWithinAQuarterOfTheMachinesMemory) {
    testing::writetestset(folder);
    testing::writedbfile(folder / "db4.idx", std::string("BASE0,2,0,2,0,0,b:300/0\n"));
    testing::writedbfile(folder / "db4.cpr", std::vector<uint8_t>(301 * DBBLOCKSIZE, 138));
    // A machine of 1 MB: a quarter holds 252 blocks with their cache slots.
    database.system.physicalmemory = [] { return uint64_t{1} << 20; };
    // A quarter of 1 MB is 262144 bytes, and at 1040 bytes a block that holds 252. The 7 + 301
    // blocks exceed it, so db4 is left out and the array keeps its usual 250.
    ASSERT_EQ(init(), 4);
    EXPECT_TRUE(logged("/db4.idx: 301 blocks, with the 7 before more than the 252 the databases may hold (1/4 of the "
                       "1 MB of memory); left out"));
    EXPECT_EQ(database.maxblocks, 250);
}

TEST(DatabaseLimits, TheBoundOfTheBlocks) {
    struct boundcase {
        int largest;
        uint64_t memory;
        int64_t bound;
        const char* reason;
    };
    // The bound is the smaller of four times the usual blocks and what a quarter of the memory
    // holds, but not less than the usual number. For six pieces and 200 MB, the quarter of
    // 52428800 bytes at 1040 each gives 50412, between 42000 and 168000, so memory decides. A
    // memory size of 0 sets no limit.
    const boundcase cases[] = {
        {4, 0, 1000, "4 times the 250 usual for 4 pieces"},
        {4, uint64_t{16} << 30, 1000, "4 times the 250 usual for 4 pieces"},
        {6, uint64_t{16} << 30, 168000, "4 times the 42000 usual for 6 pieces"},
        // 1040 bytes a block up to six pieces: 100 MB hold 25206 blocks in a quarter.
        {6, uint64_t{100} << 20, 42000, "the 42000 usual for 6 pieces"},
        {6, uint64_t{200} << 20, 50412, "1/4 of the 200 MB of memory"},
        // From seven pieces on only the block pointer array grows.
        {8, uint64_t{16} << 30, 18400000, "4 times the 4600000 usual for 8 pieces"},
        {8, uint64_t{40} << 20, 4600000, "the 4600000 usual for 8 pieces"},
        {7, uint64_t{4} << 20, 400000, "the 400000 usual for 7 pieces"},
        {7, uint64_t{2} << 30, 1600000, "4 times the 400000 usual for 7 pieces"},
        {0, uint64_t{16} << 30, 0, "4 times the 0 usual for 0 pieces"},
    };
    for (const boundcase& c : cases) {
        std::string reason;
        EXPECT_EQ(blockbound(limitsforsize(c.largest, 1536), c.largest, c.memory, &reason), c.bound)
            << c.largest << " " << c.memory;
        EXPECT_EQ(reason, c.reason) << c.largest << " " << c.memory;
    }
}

// Reservations through the real call, but for the one numbered failing.
int reservations = 0;
// The number of the reservation that is to fail, counted from 1; 0 lets all of them through.
// reservations has to be set back to 0 before each run, or the count goes on from the last one.
int failing = 0;
void* reserveorfail(size_t bytes) {
    if (++reservations == failing) {
        // Sets errno as a real failure would, since the error code that is logged after the
        // message is checked against it.
        errno = ENOMEM;
        return nullptr;
    }
    return platform::reservememory(bytes);
}

TEST_F(Databases, FailedAllocationsAreLoggedAndLeaveNoDatabases) {
    testing::writetestset(folder);
    struct failcase {
        int call;
        const char* text;
    };
    // The call numbers fix the order of the reservations: cache, block pointers, LRU list. A
    // change of that order in dbinit has to be followed here.
    const failcase cases[] = {
        {1, "\ncould not allocate DB cache (2000 KB)"},
        {2, "\ncould not allocate blockpointer array (250 blocks)"},
        {3, "\ncould not allocate LRU list (23 KB)"},
    };
    const std::string code = "\nerror code " + std::to_string(ENOMEM);
    for (const failcase& c : cases) {
        // Set anew in each round because the end of the round puts the real calls back.
        database.system.reserve = reserveorfail;
        reservations = 0;
        failing = c.call;
        EXPECT_EQ(init(), 0) << c.text;
        const auto at = std::find(loglines.begin(), loglines.end(), c.text);
        ASSERT_NE(at, loglines.end()) << c.text;
        // The error code is expected in the line right after the message, so that line must exist
        // before at[1] is read.
        ASSERT_NE(at + 1, loglines.end());
        EXPECT_EQ(at[1], code);
        EXPECT_EQ(reservations, c.call) << "the allocations after the failed one are not tried";
        EXPECT_EQ(dbcachemb(), 0);
        EXPECT_EQ(lookup(position{0, 0x3u, 0, 0x3u << 28, BLACK}), DB_UNKNOWN);
        // The engine goes on: the next set-up works.
        database.system = dbsystemcalls{};
        ASSERT_EQ(init(), 4);
        EXPECT_GT(expectslice(testing::testsetslices()[1][0]), 0);
    }
}

TEST_F(Databases, AFailedLargeCacheIsHalved) {
    testing::writedbfile(folder / "db8_2222.cpr", std::vector<uint8_t>(DBBLOCKSIZE, 81));
    database.system.reserve = reserveorfail;
    reservations = 0;
    // Only the first attempt fails. The 65536 KB asked for are halved once to 32768 KB, the second
    // attempt succeeds, and the set goes on with 32 MB, whereas a failed cache of the small sizes
    // leaves no databases.
    failing = 1;
    EXPECT_EQ(init(20), 8);
    EXPECT_TRUE(logged("\ncould not allocate DB cache (65536 KB)"));
    EXPECT_TRUE(logged("\nallocated 32768 KB for DB cache "));
    EXPECT_EQ(dbcachemb(), 32);
}

}  // namespace
}  // namespace vorn
