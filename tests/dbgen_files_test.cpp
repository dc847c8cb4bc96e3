// The database generator's files: the byte code, the index and block files
// read back the way the lookup reads them (bisection over the block starts,
// the scan from the nearer end of the block), resuming an interrupted run,
// and the job graph run with make -j.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/captures.h"
#include "db/generate/encoder.h"
#include "db/generate/generator.h"
#include "tests/generatedset.h"
#include "db/generate/plan.h"
#include "db/lookup.h"
#include "db/positionindex.h"
#include "tests/testfiles.h"

namespace vorn::dbgen {
namespace {

namespace fs = std::filesystem;

using testing::readfile;

// Empties the folder as well as making it. A run goes on from the files it finds, so leftovers of
// an earlier run would otherwise be taken for work already done.
fs::path freshfolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(DbgenEncoder, CodesDecodeToTheDigitsOutsideTheFreeOnes) {
    struct codecase {
        std::vector<uint8_t> digits;
        std::vector<uint8_t> code;
    };
    const uint8_t F = FREEDIGIT;
    // A byte below 81 packs four base-3 digits, lowest first: 1 + 2*3 + 1*9 + 1*27 = 43. From 81
    // on a byte is a run, 81 + 58 * digit + place in the length table, with 5 as the first length:
    // eight twos give 81 + 116 + 3 = 200.
    const codecase cases[] = {
        {{1, 2, 1, 1}, {43}},                  // four digits in one byte
        {{2, 2, 2, 2, 2, 2, 2, 2}, {200}},     // a run of eight draws
        {{0, 0, 0, 0, 0}, {81}},               // the shortest run of wins
        {{1, F, F, 1, 1, 1}, {139 + 1}},       // free digits join a run of six losses
        {{0, 1}, {0 + 3 + 9 + 27}},            // a short tail goes on with the last digit
    };
    for (const codecase& c : cases) {
        std::vector<uint8_t> code;
        encodedigits(c.digits, code);
        EXPECT_EQ(code, c.code);
    }
    // The fixed seed gives the same 300 trials on each run, so the trial and place printed by a
    // failure can be found again.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> digits(1 + rng() % 3000);
        // Stretches of one value, free digits and mixed digits.
        for (size_t i = 0; i < digits.size();) {
            const size_t length = 1 + rng() % 200;
            const int kind = static_cast<int>(rng() % 4);
            for (size_t k = 0; k < length && i < digits.size(); ++k, ++i) {
                const bool free = rng() % 5 == 0;
                digits[i] = kind == 3 ? static_cast<uint8_t>(rng() % 4) : static_cast<uint8_t>(free ? F : kind);
            }
        }
        std::vector<uint8_t> code, decoded;
        encodedigits(digits, code);
        // The number of digits has to be passed along, since the last byte can stand for more
        // digits than were given: {0, 1} above becomes one byte of four.
        ASSERT_TRUE(decodedigits(code.data(), code.size(), digits.size(), decoded));
        // The encoder may turn a free digit into whatever makes the code shorter, so only the
        // others must come back unchanged.
        for (size_t i = 0; i < digits.size(); ++i) {
            if (digits[i] != F) {
                ASSERT_EQ(decoded[i], digits[i]) << trial << " at " << i;
            }
        }
    }
}

// The lookup's reading of one database, written out here on its own: the
// index file's lines, the bisection over the block starts and the scan from
// the nearer end of the block.
struct readslice {
    // The value shared by the whole slice, or 0 when the slice has block data. This works because
    // the lookup's values begin at 1.
    int single = 0;
    int startblock = 0;
    // The byte at which the slice begins in its first block. It counts for that block only; in
    // later blocks the slice's data begins at byte 0.
    int startoffset = 0;
    // Entry j is the index of the first position coded in the slice's block j. The list rises from
    // 0, and stays empty for a slice of a single value.
    std::vector<uint32_t> blockstarts;
};

struct readdatabase {
    std::map<int, readslice> slices;
    std::string blocks;
};

// Goes through the index file word by word. A BASE word opens a slice, and the plain numbers after
// it are the starts of its second and later blocks. Returns false for a malformed BASE word, a
// number that belongs to no slice, or a block file that is not made of whole 1024-byte blocks.
bool readindex(const fs::path& idx, const fs::path& cpr, readdatabase& db) {
    std::ifstream in(idx);
    std::string token;
    // The slice that the next numbers belong to. The pointer stays good while slices are added, as
    // a std::map does not move its elements.
    readslice* current = nullptr;
    while (in >> token) {
        if (token.rfind("BASE", 0) == 0) {
            int k[6];
            char side = 0;
            // Looked for separately because sscanf returns 7 once the side is read, whether or not
            // the colon follows.
            const size_t colon = token.find(':');
            if (colon == std::string::npos ||
                std::sscanf(token.c_str(), "BASE%d,%d,%d,%d,%d,%d,%c:", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5],
                            &side) != 7) {
                return false;
            }
            const slicekey key{k[0], k[1], k[2], k[3], k[4], k[5], side == 'b' ? 0 : 1};
            readslice& s = db.slices[slicenumber(key)];
            s = readslice{};
            const std::string body = token.substr(colon + 1);
            if (body == "+" || body == "-" || body == "=") {
                s.single = body == "+" ? DB_WIN : body == "-" ? DB_LOSS : DB_DRAW;
                current = nullptr;
            } else if (std::sscanf(body.c_str(), "%d/%d", &s.startblock, &s.startoffset) == 2) {
                // The file leaves out the first start, which is 0 in every slice. A body of 12/300
                // followed by 5000 gives the starts 0 and 5000: block 12 from byte 300, then block
                // 13.
                s.blockstarts.push_back(0);
                current = &s;
            } else {
                return false;
            }
        } else {
            if (current == nullptr) return false;
            current->blockstarts.push_back(static_cast<uint32_t>(std::stoul(token)));
        }
    }
    db.blocks = readfile(cpr);
    return db.blocks.size() % 1024 == 0;
}

// The number of positions a byte covers. The remainder by 58 drops the run's digit, so runs of
// wins, losses and draws share one length table.
int runlength(uint8_t byte) {
    return byte < FIRSTRUNBYTE ? 4 : static_cast<int>(RUNLENGTHS[static_cast<size_t>((byte - FIRSTRUNBYTE) % 58)]);
}

// Finds the slice, then the block, then the byte that covers the index, and takes the digit out of
// that byte. The position is first brought to its canonical form, so a position and its mirror
// image read the same entry.
int readvalue(const readdatabase& db, const position& p) {
    const canonicalposition c = canonicalise(p, countpieces(p));
    const auto it = db.slices.find(slicenumber(c.key));
    if (it == db.slices.end()) return DB_UNKNOWN;
    const readslice& s = it->second;
    if (s.single != 0) return s.single;
    const uint32_t index = positionindex(c.p, c.key);
    // Throughout, the start at lo is at most index, and the one at hi is above it or past the end.
    // With starts 0, 5000, 9000 and index 6000, mid 1 sets lo to 1, mid 2 sets hi to 2, and block
    // 1 is left.
    size_t lo = 0, hi = s.blockstarts.size();
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        if (s.blockstarts[mid] > index) hi = mid; else lo = mid;
    }
    const size_t j = lo;
    const auto* block = reinterpret_cast<const uint8_t*>(db.blocks.data()) + (s.startblock + j) * 1024;
    int i;
    uint32_t d;
    // The scan can run backwards only if a next block exists, because its start is what tells
    // where this block ends. The last block of a slice is therefore read from the front.
    if (j + 1 < s.blockstarts.size() && s.blockstarts[j + 1] - index < index - s.blockstarts[j]) {
        d = s.blockstarts[j + 1];
        i = 1023;
        // After each step d is the first index covered by the byte just read. With a next start of
        // 9000 and index 8990, a run of 8 gives 8992 and a byte of four gives 8988, which ends the
        // loop. The decrement has then gone one byte too far and is taken back.
        do {
            d -= static_cast<uint32_t>(runlength(block[i]));
            --i;
        } while (d > index);
        ++i;
    } else {
        d = s.blockstarts[j];
        i = j == 0 ? s.startoffset : 0;
        // Runs until d has passed index, which is one byte beyond the one wanted; the two lines
        // after the loop step back, leaving d at the first index that byte covers.
        while (d <= index) {
            d += static_cast<uint32_t>(runlength(block[i]));
            ++i;
        }
        --i;
        d -= static_cast<uint32_t>(runlength(block[i]));
    }
    const uint8_t byte = block[i];
    // Must come before the digit is worked out: (255 - 81) / 58 is 3, which is no digit and would
    // come out as the value 4.
    if (byte == 255) return DB_UNKNOWN;
    int digit = byte >= FIRSTRUNBYTE ? (byte - FIRSTRUNBYTE) / 58 : byte;
    if (byte < FIRSTRUNBYTE) {
        // Each division drops one lower digit. For byte 43 and the second position, 43 / 3 = 14
        // and 14 % 3 = 2, a draw.
        for (uint32_t k = 0; k < index - d; ++k) digit /= 3;
        digit %= 3;
    }
    return digit + 1;
}

TEST(DbgenFiles, EveryPositionWithoutACaptureReadsBackItsValue) {
    const fs::path folder = freshfolder("vorn-dbgen-files");
    std::string problem;
    ASSERT_TRUE(testing::generatequietly(4, folder.string(), 4, problem)) << problem;
    // The expected values come from the generator's store as the run left it, so the files are
    // checked against something other than themselves.
    const valuestore& store = generator.store;
    int64_t positions = 0, blockslices = 0;
    for (int n = 2; n <= 4; ++n) {
        readdatabase db;
        ASSERT_TRUE(readindex(indexfilename(folder.string(), n), blockfilename(folder.string(), n), db)) << n;
        for (const material& m : materialsofsize(n, 3)) {
            for (const slicekey& k : storedslices(m)) {
                ASSERT_EQ(db.slices.count(slicenumber(k)), 1u) << n;
                // A slice of a single value has no starts and a slice within one block has one, so
                // neither is counted here.
                if (db.slices[slicenumber(k)].blockstarts.size() > 1) ++blockslices;
                for (uint32_t i = 0; i < slicesize(k); ++i) {
                    position p;
                    if (!positionfromindex(k, i, p) || hascapture(p)) continue;
                    ASSERT_EQ(readvalue(db, p), valueof(store, p))
                        << n << " slice " << slicenumber(k) << " index " << i;
                    ASSERT_EQ(readvalue(db, mirrored(p)), valueof(store, p));
                    ++positions;
                }
            }
        }
    }
    // Lower bounds, so that the test cannot pass by skipping nearly every position or by never
    // meeting a slice that needs the bisection.
    EXPECT_GT(positions, 5000000);
    EXPECT_GT(blockslices, 10);  // slices that run over several blocks
}

TEST(DbgenFiles, AnInterruptedRunGoesOnAndWritesTheSameFiles) {
    const fs::path folder = freshfolder("vorn-dbgen-resume");
    std::string problem;
    ASSERT_TRUE(testing::generatequietly(4, folder.string(), 2, problem)) << problem;
    // Kept in memory before the damage, since the second run writes into the same folder.
    const std::string idx = readfile(folder / "db4.idx"), cpr = readfile(folder / "db4.cpr");
    const std::string solved = readfile(folder / "materials" / "2020.val");
    // An interruption: one material's file half written, another missing,
    // the last database not written, a temporary file left behind.
    fs::resize_file(folder / "materials" / "2020.val", 1000);
    fs::remove(folder / "materials" / "1111.val");
    // Its partner db4.cpr stays, so the run finds only half of the pair.
    fs::remove(folder / "db4.idx");
    std::ofstream(folder / "db4.cpr.tmp") << "partial";
    ASSERT_TRUE(testing::generatequietly(4, folder.string(), 2, problem)) << problem;
    EXPECT_EQ(readfile(folder / "materials" / "2020.val"), solved);
    EXPECT_EQ(readfile(folder / "db4.idx"), idx);
    EXPECT_EQ(readfile(folder / "db4.cpr"), cpr);
}

// Runs the plan of 2..n pieces with make -j and compares its files with
// those of one vorn dbgen --pieces run.
void planmatchesdirectrun(int n) {
    const fs::path direct = freshfolder("vorn-dbgen-direct");
    const fs::path planned = freshfolder("vorn-dbgen-planned");
    const std::string vorn = VORN_CLI_PATH;
    const std::string size = std::to_string(n);
    ASSERT_EQ(std::system((vorn + " dbgen --pieces " + size + " --threads 2 --no-progress --out " + direct.string() +
                           " >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((vorn + " dbgen --plan " + size + " --out " + planned.string() + " >/dev/null").c_str()), 0);
    // One line per job: name, dependencies, command.
    std::ifstream jobs(planned / "plan.jobs");
    std::string line;
    int lines = 0;
    bool assembles = false;
    while (std::getline(jobs, line)) {
        ++lines;
        // With no tab at all, tab1 + 1 wraps round to 0 and the second search fails too, so the
        // one check of tab2 covers both.
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos) << line;
        EXPECT_EQ(line.find('\t', tab2 + 1), std::string::npos) << line;
        if (line.rfind("db" + size + "\t", 0) == 0) {
            assembles = true;
            // The job that assembles a size must wait for the materials of that size; one of them
            // stands for all, 2020 for four pieces and 3020 for five.
            EXPECT_NE(line.find(n == 4 ? "m2020" : "m3020"), std::string::npos) << line;
        }
        if (line.rfind("m0101\t", 0) == 0) {
            EXPECT_EQ(line.substr(tab1, tab2 - tab1), "\t-") << line;
        }
    }
    EXPECT_TRUE(assembles);
    // A value job and a distance job per material, and two per size.
    EXPECT_EQ(lines, 2 * (static_cast<int>(materialsupto(n, 3).size()) + n - 1));
    // Four jobs at a time, so the order rests on the dependencies written in the makefile and not
    // on the order of its lines.
    ASSERT_EQ(std::system(("make -s -j4 -f " + (planned / "plan.mk").string() + " >/dev/null 2>&1").c_str()), 0);
    for (int k = 2; k <= n; ++k) {
        const std::string name = "db" + std::to_string(k);
        EXPECT_EQ(readfile(planned / (name + ".idx")), readfile(direct / (name + ".idx"))) << name;
        EXPECT_EQ(readfile(planned / (name + ".cpr")), readfile(direct / (name + ".cpr"))) << name;
        EXPECT_EQ(readfile(planned / (name + ".dtc")), readfile(direct / (name + ".dtc"))) << name;
    }
    // Run again, every job is done already and nothing changes.
    ASSERT_EQ(std::system(("make -s -j4 -f " + (planned / "plan.mk").string() + " >/dev/null 2>&1").c_str()), 0);
    const std::string last = "db" + size + ".cpr";
    EXPECT_EQ(readfile(planned / last), readfile(direct / last));
}

TEST(DbgenFiles, ThePlanRunWithMakeWritesTheSameFiles) {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    planmatchesdirectrun(4);
}

TEST(DbgenFilesSlow, TheFivePiecePlanRunWithMakeWritesTheSameFiles) {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    planmatchesdirectrun(5);
}

TEST(DbgenFiles, MaterialsComeAfterEverythingTheirMovesLeadTo) {
    for (int n : {6, 8}) {
        const std::vector<material> order = materialsupto(n, persidefor(n));
        for (size_t i = 0; i < order.size(); ++i) {
            // Each dependency must be in the list and strictly earlier, so working through the
            // list from the front never needs a material that is still to come.
            for (const material& d : dependencies(order[i])) {
                const auto at = std::find(order.begin(), order.end(), d);
                ASSERT_NE(at, order.end()) << materialname(order[i]) << " needs " << materialname(d);
                EXPECT_LT(at - order.begin(), static_cast<std::ptrdiff_t>(i))
                    << materialname(order[i]) << " needs " << materialname(d);
            }
        }
    }
}

}  // namespace
}  // namespace vorn::dbgen
