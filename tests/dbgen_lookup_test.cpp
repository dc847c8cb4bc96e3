// Generated databases as the engine reads them: dbinit loads the files,
// every position of every slice answers through dblookup with the value the
// generator found, and the verifier finds every stored value equal to the
// best over its moves. Also the known values of five and six pieces (slow).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "board/captures.h"
#include "db/databases.h"
#include "db/generate/generator.h"
#include "tests/generatedset.h"
#include "db/generate/verify.h"
#include "db/lookup.h"
#include "interface/hostboard.h"

namespace vorn::dbgen {
namespace {

namespace fs = std::filesystem;

void quiet(const char*) {}

fs::path generated(const std::string& name, int n, int threads) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    std::string problem;
    EXPECT_TRUE(testing::generatequietly(n, folder.string(), threads, problem)) << problem;
    return folder;
}

TEST(DbgenLookup, EveryPositionAnswersThroughTheLookupAndVerifies) {
    const fs::path folder = generated("vorn-dbgen-lookup", 4, 4);
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    // Indices that name no position are free like capture positions, so the
    // value files fit the block limit of the databases of up to four pieces
    // (the distance files beside them take blocks of their own).
    EXPECT_LE(database.totalblocks - database.distances.blocks, 250);
    EXPECT_EQ(database.maxblocks, std::max<int64_t>(250, database.totalblocks));
    const valuestore& store = generator.store;
    for (int n = 2; n <= 4; ++n) {
        int64_t answered = 0;
        for (const material& m : materialsofsize(n, 3)) {
            for (const slicekey& k : storedslices(m)) {
                for (uint32_t i = 0; i < slicesize(k); ++i) {
                    position p;
                    if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                    const int expected = valueof(store, p);
                    ASSERT_EQ(dblookup(p, 0, countpieces(p)), expected) << positiontext(p);
                    ASSERT_EQ(dblookup(mirrored(p), 1, countpieces(mirrored(p))), expected) << positiontext(p);
                    ++answered;
                }
            }
        }
        EXPECT_GT(answered, 0);
        const verifyfigures f = verifysize(n, 0, 4, 1);
        EXPECT_EQ(f.wrong, 0u) << n << " " << positiontext(f.firstwrong);
        EXPECT_EQ(f.unknown, 0u) << n << " " << positiontext(f.firstwrong);
        EXPECT_EQ(f.checked, static_cast<uint64_t>(answered));
        EXPECT_EQ(f.wins + f.losses + f.draws, f.checked);
    }
    dbfree();
}

TEST(DbgenLookup, TheVerifierFindsAWrongValue) {
    const fs::path folder = generated("vorn-dbgen-wrong", 3, 2);
    // Turn the single-value line of one slice around: its positions are then
    // stored with the wrong value.
    const fs::path idx = folder / "db3.idx";
    std::string text;
    {
        std::ifstream in(idx);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    const size_t at = text.find(":+\n");
    ASSERT_NE(at, std::string::npos);
    text[at + 1] = '-';
    std::ofstream(idx, std::ios::binary) << text;
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    const verifyfigures f = verifysize(3, 0, 2, 1);
    EXPECT_GT(f.wrong, 0u);
    EXPECT_TRUE(f.anywrong);
    dbfree();
}

struct knownvalue {
    const char* fen;
    int value;
    const char* why;
};

// Five and six pieces: none has a capture for the side to move.
constexpr knownvalue KNOWN[] = {
    {"W:W5,12:B1,3,8", DB_LOSS,
     "white has no move: 5 is blocked by 1, 12 by 8 with 3 behind it, and a jump from 5 over 1 leaves the board"},
    {"B:W5,12:B1,3,4", DB_WIN, "4-8 leaves white without a move"},
    {"B:WK14,K16:BK4,K5,K8", DB_DRAW, "a fork costs black a king, and two kings against two draw"},
    {"W:W8,12,K4:B3,K30,K31", DB_LOSS,
     "white has no move: the king on 4 and the men on 8 and 12 block each other, and 3 holds the man on 8"},
    {"B:W8,12,K4:BK7,K30,K31", DB_WIN, "7-3 leaves white without a move"},
    {"B:WK1,K5,K32:BK28,K14,K19", DB_DRAW, "three kings against three: neither side can force a capture"},
};

TEST(DbgenLookupSlow, KnownValuesOfFiveAndSixPiecesAndTheFivePieceVerifier) {
    const int threads = static_cast<int>(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    const fs::path folder = generated("vorn-dbgen-six", 6, threads);
    for (const knownvalue& k : KNOWN) {
        position p;
        std::string error;
        ASSERT_TRUE(parsepositiontext(k.fen, p, error)) << k.fen;
        EXPECT_EQ(hascapture(p), 0) << k.fen;
        EXPECT_EQ(valueof(generator.store, p), k.value) << k.fen << ": " << k.why;
    }
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 6);
    for (int n = 5; n <= 6; ++n) {
        // All of 5 pieces, a sample of 6.
        const verifyfigures f = verifysize(n, n == 5 ? 0 : 2000000, threads, 1);
        EXPECT_EQ(f.wrong, 0u) << n << " " << positiontext(f.firstwrong);
        EXPECT_EQ(f.unknown, 0u) << n << " " << positiontext(f.firstwrong);
        EXPECT_GT(f.checked, 1000000u);
    }
    dbfree();
}

}  // namespace
}  // namespace vorn::dbgen
