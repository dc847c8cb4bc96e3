// Distances to conversion: the generator's distances of small endings
// against a brute-force count, the block code, the distance files through
// the lookup, damaged and missing files, and the database root move that
// converts every win it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "db/databases.h"
#include "db/distance.h"
#include "db/distancecode.h"
#include "db/distancefile.h"
#include "db/distancelookup.h"
#include "db/generate/distancesolver.h"
#include "db/generate/distancewriter.h"
#include "db/generate/generator.h"
#include "db/generate/solver.h"
#include "db/generate/verify.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "generatedset.h"
#include "board/fen.h"
#include <functional>
#include "search/databaseroot.h"

namespace vorn::dbgen {
namespace {

namespace fs = std::filesystem;

// Collects what keeplog is given. It sits at namespace level because the log callback receives
// nothing but the text. It is not emptied by dbinit, so a test that counts lines clears it first.
std::vector<std::string> initlog;
void keeplog(const char* text) { initlog.emplace_back(text); }
void quiet(const char*) {}

// ---------------------------------------------------------------------------
// Brute force: the distances of a material by iterating the definition to
// its fixpoint over every position, with the distances of the materials it
// leads to taken from earlier counts.

using distancemap = std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int>, int>;

// The key is taken from the canonical form, so a position and its colour-exchanged twin share one
// entry and either of them finds it.
std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int> keyof(const position& p) {
    const canonicalposition c = canonicalise(p, countpieces(p));
    return {c.p.blackmen, c.p.blackkings, c.p.whitemen, c.p.whitekings, c.p.color};
}

// Stands for a distance not yet found. It must lie above any real distance, because the iteration
// below starts here and accepts smaller numbers.
constexpr int UNSET = 1000;

// A position without an entry reads as UNSET, the same as one still waiting for its distance. A
// material that was not counted beforehand therefore holds a result back instead of making it too
// small.
int known(const distancemap& d, const position& p) {
    const auto found = d.find(keyof(p));
    return found == d.end() ? UNSET : found->second;
}

// Needs the values of this material and of those it leads to, and in d the distances of the
// latter. Each won or lost position starts at UNSET and is lowered until nothing moves. The count
// is of the winner's moves before the converting one: a win that can convert at once has 0, a loss
// whose replies all lead to such wins has 0 too, and a win that must first move into that loss has
// 1.
void bruteforce(const valuestore& values, const material& m, distancemap& d) {
    std::vector<position> won, lost;
    for (const slicekey& k : storedslices(m)) {
        for (uint32_t i = 0; i < slicesize(k); ++i) {
            position p;
            // Not every index of a slice stands for a position; those that do not are passed over.
            if (!positionfromindex(k, i, p)) continue;
            const int v = valueof(values, p);
            if (v == DB_WIN) won.push_back(p);
            if (v == DB_LOSS) lost.push_back(p);
        }
    }
    // The entries have to exist before the iteration, since operator[] would otherwise create them
    // at 0, a number nothing could lower.
    for (const position& p : won) d[keyof(p)] = UNSET;
    for (const position& p : lost) d[keyof(p)] = UNSET;
    // Distances are written in place, so a later position of the same pass already sees them. They
    // can only fall and never below 0, so the loop ends, with a pass that changes nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (const position& p : won) {
            movelist list;
            const int n = legalmoves(p, list);
            int best = UNSET;
            for (int j = 0; j < n; ++j) {
                const position c = aftermove(p, list.moves[j]);
                // After the move c.color is the opponent, so this asks whether the opponent has
                // lost the last piece. It is tested before the value, which keeps valueof from
                // being asked about a position with one side empty.
                const bool gone = (c.color == BLACK ? blackpieces(c) : whitepieces(c)) == 0;
                // The value is the opponent's, who is now to move: only a loss for them keeps the
                // win. Moves that give the win away do not count, however short they look.
                if (!gone && valueof(values, c) != DB_LOSS) continue;
                // A converting move ends the count at 0, and nothing can be shorter, so the
                // remaining moves need no look.
                if (gone || isconversionmove(list.moves[j], p.color)) {
                    best = 0;
                    break;
                }
                // One is added for the winner's own move. A successor still at UNSET gives 1001,
                // which the minimum against 1000 discards.
                best = std::min(best, known(d, c) + 1);
            }
            int& slot = d[keyof(p)];
            if (best < slot) {
                slot = best;
                changed = true;
            }
        }
        for (const position& p : lost) {
            movelist list;
            const int n = legalmoves(p, list);
            // Starting at 0 also settles a lost position without a legal move: its distance is 0,
            // and a quiet move leading to it counts 1.
            int slowest = 0;
            // The loser picks the longest way, and the loser's move adds nothing to the count. One
            // reply still at UNSET holds the whole position there: replies of 2 and 1000 give
            // 1000, which is not below the slot, so the loss waits until each reply has a number.
            for (int j = 0; j < n; ++j) slowest = std::max(slowest, known(d, aftermove(p, list.moves[j])));
            int& slot = d[keyof(p)];
            if (slowest < slot) {
                slot = slowest;
                changed = true;
            }
        }
    }
}

// The values and distances of 2 and 3 pieces, once per test program.
struct smallsets {
    valuestore values;
    distancestore distances;
};

// Solves on the first call and hands out the same stores afterwards. For each material the values
// come before the distances, because solvedistances is given the value store to work from.
const smallsets& solvedsmall() {
    static smallsets s;
    static bool done = false;
    if (done) return s;
    // Set before the work, so a material that fails is reported once and is not solved again by
    // the next test that asks.
    done = true;
    for (const material& m : materialsupto(3, 3)) {
        std::string problem;
        EXPECT_TRUE(solvematerial(s.values, m, 2, nullptr, problem)) << problem;
        EXPECT_TRUE(solvedistances(s.values, s.distances, m, 2, nullptr, problem)) << problem;
    }
    return s;
}

// Each ending is counted by bruteforce from the solver's values and then compared position by
// position with the solver's distances. The values themselves are taken as given here; it is the
// distances that are tested.
TEST(DistanceSolver, SmallEndingsAgreeWithABruteForceCount) {
    const smallsets& s = solvedsmall();
    struct ending {
        const char* name;
        std::vector<const char*> before;  // the materials it leads to, counted first
        int longest;                      // at least this long a way (0: no win there)
    };
    // The digits are black men, black kings, white men and white kings, so 0210 is two black kings
    // against a white man. That man can crown, giving 0201, or take a king, giving 0110, and from
    // either 0101 can follow. The list in the middle must name what a material leads to, in an
    // order where each entry comes after those it needs itself.
    const std::vector<ending> endings = {
        {"0101", {}, 0},              // a king against a king: only a capture wins
        {"0110", {"0101"}, 1},        // a king against a man
        {"0201", {"0101"}, 2},        // two kings against one
        {"1010", {"0101", "0110"}, 0},  // a man against a man
        {"0210", {"0101", "0110", "0201"}, 1},
    };
    for (const ending& e : endings) {
        // A new map for each ending, so the result rests on the materials named in its own list
        // and a missing one shows up as a difference.
        distancemap counted;
        for (const char* b : e.before) {
            material d{};
            ASSERT_TRUE(parsematerial(b, d));
            bruteforce(s.values, d, counted);
        }
        material m{};
        ASSERT_TRUE(parsematerial(e.name, m));
        bruteforce(s.values, m, counted);
        int compared = 0, longest = 0;
        for (const slicekey& k : storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k); ++i) {
                position p;
                if (!positionfromindex(k, i, p)) continue;
                const int v = valueof(s.values, p);
                const int stored = storeddistance(s.distances, canonicalise(p, countpieces(p)));
                // Draws have no distance, and the brute force makes no entry for them, so the
                // store must hold the marker there.
                if (v != DB_WIN && v != DB_LOSS) {
                    EXPECT_EQ(stored, NODISTANCE) << e.name << " " << positiontext(p);
                    continue;
                }
                // A position the count left at UNSET fails here as well: the store keeps its
                // distances in single bytes and cannot hold 1000.
                ASSERT_EQ(stored, known(counted, p)) << e.name << " " << positiontext(p);
                longest = std::max(longest, stored);
                ++compared;
            }
        }
        // Without these two checks an ending with no decided position, or with nothing but
        // immediate conversions, could pass without having tested much.
        EXPECT_GT(compared, 0) << e.name;
        EXPECT_GE(longest, e.longest) << e.name;
    }
}

TEST(DistanceSolver, TwoKingsAgainstOneNeedSeveralMovesFromTheFarCorners) {
    // Two kings against one in the double corner: the lone king is driven
    // out before it can be taken, which takes more than a handful of moves.
    const smallsets& s = solvedsmall();
    int longest = 0;
    material m{};
    ASSERT_TRUE(parsematerial("0201", m));
    for (const slicekey& k : storedslices(m)) {
        for (uint32_t i = 0; i < slicesize(k); ++i) {
            position p;
            if (!positionfromindex(k, i, p) || valueof(s.values, p) != DB_WIN) continue;
            longest = std::max<int>(longest, storeddistance(s.distances, canonicalise(p, countpieces(p))));
        }
    }
    // A range and not a figure, as the exact distances of this material are already compared with
    // the brute-force count above.
    EXPECT_GE(longest, 5);
    EXPECT_LE(longest, 40);
}

// ---------------------------------------------------------------------------
// The block code.

TEST(DistanceCode, EveryDistanceDecodesFromItsBlock) {
    // The fixed seed gives the same patterns on each run, so a failing index can be met again.
    std::mt19937 rng(33);
    struct pattern {
        const char* name;
        std::function<uint8_t(uint32_t)> distance;
        uint32_t size;
    };
    // The shapes are meant to differ for the coder: free stretches, one long run, small and large
    // numbers and mixtures. The large ones run from 120 to 254. In "runs and free" the index 1000
    // is free, since 1000 / 37 is 27, divisible by 3, while 1050 gives 28 and carries the distance
    // 1050 / 500 = 2.
    const std::vector<pattern> patterns = {
        {"all free", [](uint32_t) { return NODISTANCE; }, 5000},
        {"one run", [](uint32_t) { return uint8_t{3}; }, 40000},
        {"small ones", [&](uint32_t) { return static_cast<uint8_t>(rng() % 8); }, 9000},
        {"large ones", [&](uint32_t) { return static_cast<uint8_t>(120 + rng() % 135); }, 3000},
        {"runs and free", [&](uint32_t i) { return (i / 37) % 3 == 0 ? NODISTANCE : static_cast<uint8_t>(i / 500); }, 20000},
        {"mixed", [&](uint32_t) { return rng() % 4 == 0 ? NODISTANCE : static_cast<uint8_t>(rng() % 60); }, 12000},
    };
    for (const pattern& t : patterns) {
        std::vector<uint8_t> d(t.size);
        for (uint32_t i = 0; i < t.size; ++i) d[i] = t.distance(i);
        // A slice that begins inside a block, after another slice's code.
        std::vector<uint8_t> data(300, DISTANCENOCODE);
        // Receives, for each block the slice touches, the index of the first position coded in it.
        // The lookup below depends on the numbers rising and on the first one being 0.
        std::vector<uint32_t> starts;
        encodedistances(d, data, starts);
        // The last block is filled up to its full length, because decodedistance is told that each
        // block is DBBLOCKSIZE long. With blocks of 1024 bytes, 1200 bytes of code would grow to
        // 2048.
        data.resize((data.size() + DBBLOCKSIZE - 1) / DBBLOCKSIZE * DBBLOCKSIZE, DISTANCENOCODE);
        ASSERT_EQ(starts.front(), 0u) << t.name;
        for (uint32_t i = 0; i < t.size; ++i) {
            // A free position may decode to any number, as the coder is at liberty to pack it with
            // its neighbours.
            if (d[i] == NODISTANCE) continue;
            // Finds the last block that begins at or before i. With starts 0, 700 and 1500, index
            // 700 has its upper bound at entry 2 and so lies in block 1, while 699 lies in block
            // 0. As the first start is 0, the subtraction cannot go below zero.
            const size_t lo = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
            const uint8_t* block = data.data() + (300 / DBBLOCKSIZE + lo) * DBBLOCKSIZE;
            // The slice's first block still holds the 300 foreign bytes, so decoding begins after
            // them there and at byte 0 in the later blocks. starts[lo] tells the decoder which
            // index its first code belongs to.
            ASSERT_EQ(decodedistance(block, lo == 0 ? 300 : 0, starts[lo], i, DBBLOCKSIZE), d[i])
                << t.name << " index " << i;
        }
    }
}

// Each case puts one bad code where decoding begins and asks for the very first index, so the
// decoder has to answer -1 and not a made-up distance.
TEST(DistanceCode, ACodeThatBreaksItsRulesGivesNoDistance) {
    uint8_t block[DBBLOCKSIZE];
    std::fill(block, block + DBBLOCKSIZE, DISTANCENOCODE);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"a run first", {DISTANCEFIRSTRUN}},
        {"the filler", {DISTANCENOCODE}},
        {"an escape at the end", {}},
    };
    for (const auto& [name, bytes] : cases) {
        std::fill(block, block + DBBLOCKSIZE, DISTANCENOCODE);
        std::copy(bytes.begin(), bytes.end(), block);
        // The empty case stands for an escape in the last byte of the block. Decoding starts on
        // it, and nothing that could complete the code is left inside the block.
        if (bytes.empty()) block[DBBLOCKSIZE - 1] = DISTANCEESCAPE;
        EXPECT_EQ(decodedistance(block, bytes.empty() ? DBBLOCKSIZE - 1 : 0, 0, 0, DBBLOCKSIZE), -1) << name;
    }
}

// ---------------------------------------------------------------------------
// Generated files through the lookup.

fs::path generatedset() {
    // Generated on the first call and shared by the tests after it, so no test may change this
    // folder; those that do damage work on a copyofset. Anything an earlier run left under the
    // same name is removed first.
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / "vorn-distance-set";
        fs::remove_all(f);
        std::string problem;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(testing::generatequietly(4, f.string(), 2, problem)) << problem;
        return f;
    }();
    return folder;
}

// A copy of the generated set to damage.
fs::path copyofset(const std::string& name) {
    // Clears what an earlier test left under the name, then copies the plain files of the top
    // folder. The "materials" folder is not copied along; a test that needs it copies it
    // afterwards.
    const fs::path to = fs::temp_directory_path() / name;
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(generatedset())) {
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
    }
    return to;
}

// The distances of the material files, to compare with.
int materialdistance(const fs::path& folder, const position& p) {
    // The store outlives the call and is not tied to a folder. Both callers pass the undamaged
    // generated set, and a caller with another folder could be answered from what was loaded
    // before.
    static distancestore store;
    const canonicalposition c = canonicalise(p, countpieces(p));
    // Taken from the canonical key and not from the position as given, so a position and its twin
    // lead to the same material file.
    const material m{c.key.bm, c.key.bk, c.key.wm, c.key.wk};
    std::string problem;
    EXPECT_TRUE(loaddistances(store, m, folder.string(), problem)) << problem;
    return storeddistance(store, c);
}

// Compares two ways to the same number: the packed .dtc files read through dbdistance, and the
// material files the solver wrote.
TEST(DistanceFiles, EveryWonAndLostPositionReadsItsDistanceThroughTheLookup) {
    const fs::path folder = generatedset();
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    ASSERT_TRUE(dbhasdistances());
    for (int n = 2; n <= 4; ++n) {
        int64_t checked = 0;
        for (const material& m : materialsofsize(n, 3)) {
            for (const slicekey& k : storedslices(m)) {
                // Slices of four pieces are sampled at every third index to keep the run short;
                // the smaller ones are read in full.
                for (uint32_t i = 0; i < slicesize(k); i += (n == 4 ? 3 : 1)) {
                    position p;
                    if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                    const int v = dblookup(p, 0, countpieces(p));
                    const int d = dbdistance(p, 0);
                    // A draw's distance is never asked for: the code gives
                    // it whatever packs best.
                    if (v == DB_DRAW) continue;
                    ASSERT_EQ(d, materialdistance(folder, p)) << positiontext(p);
                    // The colour-exchanged position has to reach the same stored entry.
                    ASSERT_EQ(dbdistance(mirrored(p), 0), d) << positiontext(p);
                    ++checked;
                }
            }
        }
        // Counted for each number of pieces, so that a size for which nothing was compared does
        // not pass unseen.
        EXPECT_GT(checked, 0) << n;
    }
    dbfree();
}

TEST(DistanceFiles, MissingOrDamagedFilesLeaveTheValuesAndSaySoOnce) {
    struct damage {
        const char* name;
        std::function<void(const fs::path&)> apply;
        const char* said;  // in the note, "" for no note
        bool fourpiecedistances;
    };
    // Changes one byte in place; a negative offset counts from the end, so -3 is the third byte
    // from the last. The exclusive or with a non-zero number makes sure the byte really differs
    // from what was there.
    auto flip = [](const fs::path& file, int64_t at) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(at < 0 ? at : at, at < 0 ? std::ios::end : std::ios::beg);
        const int c = f.get();
        // Reading moved the position on by one, so it is set back to the same byte. A file stream
        // also needs a seek between a read and a write.
        f.seekp(at < 0 ? at : at, at < 0 ? std::ios::end : std::ios::beg);
        f.put(static_cast<char>(c ^ 0x5a));
    };
    // The first five touch db4.dtc alone and must each be noted once. The last removes the
    // distance files altogether, which counts as a set without distances and is not worth a note.
    const std::vector<damage> damages = {
        {"db4.dtc missing", [](const fs::path& d) { fs::remove(d / "db4.dtc"); }, "db4.dtc missing", false},
        {"db4.dtc cut short", [](const fs::path& d) { fs::resize_file(d / "db4.dtc", fs::file_size(d / "db4.dtc") - 9); },
         "db4.dtc", false},
        {"db4.dtc head", [&](const fs::path& d) { flip(d / "db4.dtc", 20); }, "db4.dtc", false},
        {"db4.dtc directory", [&](const fs::path& d) { flip(d / "db4.dtc", -3); }, "db4.dtc", false},
        {"db4.dtc not a distance file", [](const fs::path& d) { std::ofstream(d / "db4.dtc") << "hello"; },
         "db4.dtc", false},
        {"no distance files", [](const fs::path& d) {
             for (int n = 2; n <= 4; ++n) fs::remove(d / ("db" + std::to_string(n) + ".dtc"));
         }, "", false},
    };
    for (const damage& t : damages) {
        // A new copy for each round, so the damage of one does not carry over into the next.
        const fs::path folder = copyofset("vorn-distance-damaged");
        t.apply(folder);
        initlog.clear();
        char progress[1024] = "";
        // Still 4: the number of pieces comes from the value files, which no damage here touches.
        ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, keeplog, quiet), 4) << t.name;
        int notes = 0;
        for (const std::string& line : initlog) notes += line.find(".dtc") != std::string::npos ? 1 : 0;
        if (*t.said == '\0') {
            EXPECT_EQ(notes, 0) << t.name;
            EXPECT_FALSE(dbhasdistances()) << t.name;
        } else {
            EXPECT_EQ(notes, 1) << t.name;
            bool named = false;
            for (const std::string& line : initlog) named = named || line.find(t.said) != std::string::npos;
            EXPECT_TRUE(named) << t.name;
        }
        // The values answer as before; no four-piece position has a distance.
        int checked = 0;
        material m{};
        // Two black kings against a white man and king serve as the sample of the four-piece
        // materials.
        ASSERT_TRUE(parsematerial("0211", m));
        for (const slicekey& k : storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k); i += 7) {
                position p;
                if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                const int v = dblookup(p, 0, countpieces(p));
                ASSERT_TRUE(v == DB_WIN || v == DB_LOSS || v == DB_DRAW) << t.name << " " << positiontext(p);
                ASSERT_EQ(dbdistance(p, 0), DTC_UNKNOWN) << t.name << " " << positiontext(p);
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
        dbfree();
    }
}

TEST(DistanceFiles, ADamagedBlockGivesNoDistanceButNeverAWrongOne) {
    const fs::path folder = copyofset("vorn-distance-block");
    // The first data block of db4.dtc.
    {
        // Opened for reading too, since opening for output alone would empty the file. The braces
        // close the stream, so the byte is on disk before dbinit reads the file.
        std::fstream f(folder / "db4.dtc", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(DBBLOCKSIZE + 17);
        f.put(static_cast<char>(0x77));
    }
    char progress[1024] = "";
    initlog.clear();
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, keeplog, quiet), 4);
    ASSERT_TRUE(dbhasdistances());
    // The lines written up to here belong to the set-up; what comes on top of them was logged by
    // the lookups.
    const size_t setuplines = initlog.size();
    int unknown = 0, right = 0;
    for (const material& m : materialsofsize(4, 3)) {
        for (const slicekey& k : storedslices(m)) {
            for (uint32_t i = 0; i < slicesize(k); i += 5) {
                position p;
                if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                if (dblookup(p, 0, countpieces(p)) == DB_DRAW) continue;
                const int d = dbdistance(p, 0);
                if (d == DTC_UNKNOWN) {
                    ++unknown;
                    continue;
                }
                // Compared with the undamaged set, so a number that came out of the damaged block
                // would be caught as wrong.
                ASSERT_EQ(d, materialdistance(generatedset(), p)) << positiontext(p);
                ++right;
            }
        }
    }
    // Both are needed: unknown answers show that the damaged block was really met, right ones that
    // the other blocks still answer.
    EXPECT_GT(unknown, 0);
    EXPECT_GT(right, 0);
    // Said once in the log, however many lookups met it; the values play on.
    ASSERT_EQ(initlog.size(), setuplines + 1);
    EXPECT_EQ(initlog.back(), "distance files: db4.dtc block 0 is damaged; its positions play by their values alone");
    dbfree();
}

// ---------------------------------------------------------------------------
// The root move converts: played out against the slowest defence, every
// won position converts within its distance, and no position repeats.

TEST(DatabaseRoot, WonPositionsConvertWithinTheirDistanceAgainstTheSlowestDefence) {
    const fs::path folder = generatedset();
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    const std::vector<const char*> positions = {
        "W:WK10,K15:BK1",        // two kings against one in the double corner
        "B:WK32:BK1,K5",         // the same, the other way round
        "W:WK22,K27:B1",         // two kings against a man
        "W:WK18,K19,K14:BK3",    // three kings against one
        "B:W29:BK14,K10",        // two kings against a man on its last rank
        "W:WK6,K7:BK30,K21",     // two kings against two... whatever the value
    };
    int played = 0;
    for (const char* text : positions) {
        position p{};
        std::string error;
        ASSERT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
        // A position that is no win, or that has a capture to make, is passed over. The count at
        // the end demands that at least three were played.
        if (dbresolvedvalue(p) != DB_WIN || hascapture(p)) continue;
        const int distance = dbdistance(p, 0);
        ASSERT_GE(distance, 0) << text;
        // Holds positions with the winner to move, compared after each reply of the defence. A
        // repetition would mean the root move makes no progress.
        std::vector<position> seen{p};
        bool converted = false;
        // A distance of 2 allows three moves, numbered 0 to 2: two quiet ones and the converting
        // one.
        for (int moves = 0; moves <= distance && !converted; ++moves) {
            move m{};
            int value = 0;
            char status[1024] = "";
            ASSERT_TRUE(databaserootmove(p, m, value, status)) << text;
            EXPECT_NE(std::string(status).find("database win, converts in"), std::string::npos);
            // Asked before makemove, because p.color is then still the side that makes the move.
            converted = isconversionmove(m, p.color);
            makemove(p, m);
            if (converted) break;
            // The defence: the slowest loss.
            movelist list;
            const int n = legalmoves(p, list);
            // A quiet move that leaves the defence without a reply would fail here, so the
            // positions chosen must not lead to one.
            ASSERT_GT(n, 0) << text;
            int slowest = -1;
            move reply = list.moves[0];
            for (int i = 0; i < n; ++i) {
                // The replies lead to positions where the winner is to move, hence DB_WIN. The
                // resolved form is used because such a position may have a capture to make, and
                // those have no stored distance.
                const int d = dbresolveddistance(aftermove(p, list.moves[i]), DB_WIN);
                // Among equally slow replies the first is kept, and if none exceeds -1 the first
                // legal move is played.
                if (d > slowest) {
                    slowest = d;
                    reply = list.moves[i];
                }
            }
            makemove(p, reply);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), p), 0) << text << " repeats";
            seen.push_back(p);
        }
        EXPECT_TRUE(converted) << text << " not converted in " << distance + 1 << " moves";
        ++played;
    }
    EXPECT_GE(played, 3);
    dbfree();
}

TEST(DatabaseRoot, WithoutDistanceFilesTheSearchDecides) {
    const fs::path folder = copyofset("vorn-distance-none");
    // The value files stay, so the position is still known as won; what databaserootmove lacks is
    // a measure of progress, and it declines.
    for (int n = 2; n <= 4; ++n) fs::remove(folder / ("db" + std::to_string(n) + ".dtc"));
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    position p{};
    std::string error;
    ASSERT_TRUE(parsepositiontext("W:WK10,K15:BK1", p, error)) << error;
    move m{};
    int value = 0;
    EXPECT_FALSE(databaserootmove(p, m, value, nullptr));
    dbfree();
}

}  // namespace
}  // namespace vorn::dbgen

namespace vorn::dbgen {
namespace {

// The material distance files a later run reads back: a damaged one (a
// flipped byte, one cut short, another material's) or a missing one is
// solved again, to the same bytes; the others are taken as they are.
TEST(DistanceFiles, ADamagedOrMissingMaterialFileIsSolvedAgainToTheSameBytes) {
    const fs::path folder = copyofset("vorn-distance-materials");
    fs::create_directories(folder / "materials");
    for (const auto& e : fs::directory_iterator(generatedset() / "materials")) {
        fs::copy_file(e.path(), folder / "materials" / e.path().filename());
    }
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path dir = folder / "materials";
    // Read before any damage, as these bytes are what the second run has to reproduce.
    const std::string flipped = bytes(dir / "0201.dst"), cut = bytes(dir / "0210.dst"), gone = bytes(dir / "1101.dst"),
                      other = bytes(dir / "1010.dst"), kept = bytes(dir / "0101.dst");
    for (const std::string* b : {&flipped, &cut, &gone, &other, &kept}) ASSERT_GT(b->size(), 32u);
    {
        std::fstream f(dir / "0201.dst", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put(static_cast<char>(flipped[40] ^ 0x21));
    }
    fs::resize_file(dir / "0210.dst", cut.size() - 1);
    fs::remove(dir / "1101.dst");
    // A file whole in itself but of the wrong material: the king-against-king distances under the
    // name of man against man.
    fs::copy_file(dir / "0101.dst", dir / "1010.dst", fs::copy_options::overwrite_existing);
    // Taken just before the second run. Equal bytes alone could not tell a file left in place from
    // one solved again and rewritten; the time can.
    const auto keptwritten = fs::last_write_time(dir / "0101.dst");
    std::string problem;
    ASSERT_TRUE(testing::generatequietly(3, folder.string(), 2, problem)) << problem;
    EXPECT_EQ(bytes(dir / "0201.dst"), flipped);
    EXPECT_EQ(bytes(dir / "0210.dst"), cut);
    EXPECT_EQ(bytes(dir / "1101.dst"), gone);
    EXPECT_EQ(bytes(dir / "1010.dst"), other);
    EXPECT_EQ(bytes(dir / "0101.dst"), kept);
    EXPECT_EQ(fs::last_write_time(dir / "0101.dst"), keptwritten) << "a sound file was written again";
}

TEST(DistanceVerify, AWholeSetChecksAndAWrongDistanceIsFound) {
    char progress[1024] = "";
    ASSERT_EQ(dbinit(0, generatedset().string(), progress, sizeof progress, quiet, quiet), 4);
    const verifyfigures good = verifysize(4, 400000, 2, 1);
    EXPECT_GT(good.distancechecked, 100000u);
    EXPECT_EQ(good.distancewrong, 0u);
    EXPECT_FALSE(good.anywrong);
    // The first set is released before the folder with the wrong distances is set up.
    dbfree();

    // Every 50th distance of a material one more than it is.
    const fs::path folder = copyofset("vorn-distance-wrong");
    fs::create_directories(folder / "materials");
    for (const auto& e : fs::directory_iterator(generatedset() / "materials")) {
        fs::copy_file(e.path(), folder / "materials" / e.path().filename());
    }
    distancestore store;
    material m{};
    ASSERT_TRUE(parsematerial("0211", m));
    std::string problem;
    ASSERT_TRUE(loaddistances(store, m, folder.string(), problem)) << problem;
    int changed = 0;
    for (const slicekey& k : storedslices(m)) {
        for (uint32_t i = 0; i < slicesize(k); ++i) {
            position p;
            // A reference into the store, so raising it below changes what writedistancefile will
            // write.
            uint8_t& d = store.slices[slicenumber(k)][i];
            // The order matters: changed goes up only for positions with a distance and without a
            // capture, those a lookup would answer. The 50th, 100th and so on pass through to be
            // raised.
            if (d == NODISTANCE || !positionfromindex(k, i, p) || hascapture(p) || ++changed % 50 != 0) continue;
            ++d;
        }
    }
    // More than 1000 counted means that at least 20 distances were raised, enough for the check to
    // come across some.
    ASSERT_GT(changed, 1000);
    distancefigures figures;
    // The store holds the altered material alone; the folder passed along has the material files
    // of the others.
    ASSERT_TRUE(writedistancefile(store, 4, 3, folder.string(), 2, figures, problem)) << problem;
    ASSERT_EQ(dbinit(0, folder.string(), progress, sizeof progress, quiet, quiet), 4);
    const verifyfigures bad = verifysize(4, 400000, 2, 1);
    EXPECT_GT(bad.distancewrong, 0u);
    // The value files are as they were, so the verdict must come from the distances and not be
    // booked as wrong values.
    EXPECT_EQ(bad.wrong, 0u);
    EXPECT_TRUE(bad.anywrong);
    dbfree();
}

}  // namespace
}  // namespace vorn::dbgen
