// Speed of the endgame databases: lookups from memory in a set of all the
// positions of two to four pieces (values of our own, in the real byte code:
// long runs with a stretch of changing values now and then), the same set
// paged through a cache of a few blocks, and the node rate of endgame
// searches with and without that set. With VORN_DBPATH7 naming the folder
// of a generated 2- to 7-piece set: lookups of random 7-piece positions
// with a cache that holds a part of it or all of it, and a 10 s search of a
// 7-piece ending with the cache's hit rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "db/databases.h"
#include "db/generate/materials.h"
#include "db/lookup.h"
#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/searchstate.h"
#include "tests/dbtestfiles.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

int benchdigit(uint32_t index) {
    if ((index / 1024) % 20 == 0) return static_cast<int>((index * 2654435761u >> 13) % 3);
    return static_cast<int>((index / 5000) % 3);
}

// The stored slices of up to four pieces, three at most a side, by size.
std::vector<std::vector<testing::testslice>> fourpieceslices() {
    std::vector<std::vector<testing::testslice>> files(3);
    for (int n = 0; n < SLICECOUNT; ++n) {
        const slicekey k = slicekeyofnumber(n);
        const int b = k.bm + k.bk, w = k.wm + k.wk;
        if (b == 0 || w == 0 || b > 3 || w > 3 || b + w > 4 || !iscanonical(k)) continue;
        if ((k.bm == 0 && k.bmrank != 0) || (k.wm == 0 && k.wmrank != 0)) continue;
        files[b + w - 2].push_back(testing::testslice{k, benchdigit});
    }
    return files;
}

// The set, written once per process into a temporary folder.
struct benchset {
    fs::path folder;
    std::vector<std::vector<testing::testslice>> files = fourpieceslices();
    benchset() {
        std::string pattern = (fs::temp_directory_path() / "vorn-dbbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        for (size_t n = 0; n < files.size(); ++n) {
            testing::writetestdatabase(folder, "db" + std::to_string(n + 2), testing::buildtestdatabase(files[n]));
        }
    }
    ~benchset() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const benchset& theset() {
    static const benchset set;
    return set;
}

bool loadset(benchmark::State& state) {
    char progress[1024];
    if (dbinit(1536, theset().folder.string(), progress, sizeof progress, nullptr, nullptr) != 4) {
        state.SkipWithError("the database set was not read");
        return false;
    }
    return true;
}

// 65536 random positions of the four-piece set, in either colour.
std::vector<position> randomfourpiecepositions(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<position> positions;
    const auto& four = theset().files[2];
    while (positions.size() < 65536) {
        const testing::testslice& s = four[random() % four.size()];
        position p{};
        if (!positionfromindex(s.key, static_cast<uint32_t>(random() % slicesize(s.key)), p)) continue;
        positions.push_back(random() % 2 == 0 ? p : mirrored(p));
    }
    return positions;
}

void BM_LookupFromMemory(benchmark::State& state) {
    if (!loadset(state)) return;
    const std::vector<position> positions = randomfourpiecepositions(20261222);
    size_t i = 0;
    int64_t known = 0;
    for (auto _ : state) {
        const position& p = positions[i++ & 65535];
        const int value = dblookup(p, 1, countpieces(p));
        known += value != DB_UNKNOWN && value != DB_NOTCACHED;
        benchmark::DoNotOptimize(value);
    }
    if (known != static_cast<int64_t>(state.iterations())) state.SkipWithError("a lookup gave no value");
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blocks"] = static_cast<double>(database.totalblocks);
    dbfree();
}
BENCHMARK(BM_LookupFromMemory);

// Looks the positions up round and round; false when one gave no value.
bool lookuploop(benchmark::State& state, const std::vector<position>& positions) {
    size_t i = 0;
    int64_t known = 0;
    for (auto _ : state) {
        const position& p = positions[i++ % positions.size()];
        const int value = dblookup(p, 0, countpieces(p));
        known += value != DB_UNKNOWN && value != DB_NOTCACHED;
        benchmark::DoNotOptimize(value);
    }
    return known == static_cast<int64_t>(state.iterations());
}

void cachecounters(benchmark::State& state) {
    const dbcachefigures f = dbcachestate();
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hitrate"] = dbhitrate(f);
    state.counters["reads"] = static_cast<double>(f.blockreads);
    state.counters["evictions"] = static_cast<double>(f.evictions);
    state.counters["slots"] = static_cast<double>(f.slots);
    state.counters["blocks"] = static_cast<double>(f.blocks);
}

// The four-piece set through a cache of range(0) slots: nearly every lookup
// reads its block from the file (from the system's file cache).
void BM_LookupWithPaging(benchmark::State& state) {
    char progress[1024];
    dbcacheoptions options;
    options.slots = state.range(0);
    options.preload = false;
    if (dbinit(0, theset().folder.string(), progress, sizeof progress, nullptr, nullptr, options) != 4) {
        state.SkipWithError("the database set was not read");
        return;
    }
    const std::vector<position> positions = randomfourpiecepositions(20261231);
    if (!lookuploop(state, positions)) state.SkipWithError("a lookup gave no value");
    cachecounters(state);
    dbfree();
}
BENCHMARK(BM_LookupWithPaging)->Arg(16);

// The generated set of VORN_DBPATH7, set up as the engine does (preloaded),
// with a cache of cachemb MB; false, with the benchmark skipped, without it.
bool loadsevenpieceset(benchmark::State& state, int64_t cachemb) {
    const char* folder = std::getenv("VORN_DBPATH7");
    if (folder == nullptr || *folder == '\0') {
        state.SkipWithError("VORN_DBPATH7 names no 7-piece set");
        return false;
    }
    char progress[1024];
    if (dbinit(cachemb, folder, progress, sizeof progress, nullptr, nullptr) < 7) {
        state.SkipWithError("no 7-piece set in VORN_DBPATH7");
        return false;
    }
    dbresetcounts();
    return true;
}

// Random 7-piece positions without a capture, in either colour.
std::vector<position> sevenpiecepositions(size_t count) {
    std::mt19937 random(7);
    const std::vector<dbgen::material> materials = dbgen::materialsofsize(7, 4);
    std::vector<position> positions;
    while (positions.size() < count) {
        const std::vector<slicekey> slices = dbgen::storedslices(materials[random() % materials.size()]);
        const slicekey& k = slices[random() % slices.size()];
        position p{};
        if (!positionfromindex(k, static_cast<uint32_t>(random() % slicesize(k)), p) || hascapture(p)) continue;
        positions.push_back(random() % 2 == 0 ? p : mirrored(p));
    }
    return positions;
}

// Arg: the cache in MB (64: a part of the set, paged from disk; 4096: all
// of it once every block has been read).
void BM_SevenPieceLookup(benchmark::State& state) {
    if (!loadsevenpieceset(state, state.range(0))) return;
    const std::vector<position> positions = sevenpiecepositions(1 << 20);
    if (!lookuploop(state, positions)) state.SkipWithError("a lookup gave no value");
    cachecounters(state);
    dbfree();
}
BENCHMARK(BM_SevenPieceLookup)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

// A 10 s search of a 7-piece ending as getmove runs it, with the engine's
// default cache (1536 MB) and with the smallest (64 MB).
void BM_SevenPieceSearch(benchmark::State& state, const char* fen) {
    if (!loadsevenpieceset(state, state.range(0))) return;
    position start{};
    std::string error;
    if (!parsepositiontext(fen, start, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    initsearch(size_t{1} << 22);
    uint64_t nodes = 0, hits = 0, notcached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetsearch();
        dbresetcounts();
        position p = start;
        char status[STATUSTEXTSIZE] = "";
        int32_t playnow = 0;
        state.ResumeTiming();
        searchdriver(&sharedsearch.info, p, 10.0, status, &playnow, 0);
        nodes += sharedsearch.info.nodes;
        hits += sharedsearch.info.dbhits;
        notcached += sharedsearch.info.dbnotcached;
    }
    const dbcachefigures f = dbcachestate();
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["dbhits"] = static_cast<double>(hits);
    state.counters["dbnotcached"] = static_cast<double>(notcached);
    state.counters["hitrate"] = dbhitrate(f);
    state.counters["reads"] = static_cast<double>(f.blockreads);
    state.counters["evictions"] = static_cast<double>(f.evictions);
    state.counters["held"] = static_cast<double>(f.held);
    state.counters["blocks"] = static_cast<double>(f.blocks);
    freesearch();
    dbfree();
}
BENCHMARK_CAPTURE(BM_SevenPieceSearch, men_and_king_v_men, "W:W21,26,30:B3,7,11,K15")
    ->Arg(1536)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SevenPieceSearch, men_and_king_v_men_and_king, "B:W20,27,K32:B5,6,11,K2")
    ->Arg(1536)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EndgameSearch(benchmark::State& state, const char* fen) {
    const bool withdatabases = state.range(1) != 0;
    if (withdatabases && !loadset(state)) return;
    position p{};
    std::string error;
    if (!parsepositiontext(fen, p, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    initsearch(size_t{1} << 20);
    uint64_t nodes = 0, hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetsearch();
        searchinfo si = makesearchinfo(p);
        state.ResumeTiming();
        move best{};
        benchmark::DoNotOptimize(fixeddepthsearch(&si, p, static_cast<int>(state.range(0)), best));
        nodes += si.nodes;
        hits += si.dbhits;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["dbhits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    freesearch();
    dbfree();
}
// Args: depth, databases (0 without, 1 with).
BENCHMARK_CAPTURE(BM_EndgameSearch, two_kings_and_man_v_two, "W:WK22,K25:BK19,K30,5")
    ->Args({15, 0})->Args({15, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EndgameSearch, three_v_two_men, "B:W24,28:B12,16,K2")
    ->Args({17, 0})->Args({17, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EndgameSearch, kings_and_men, "W:W22,25,K13:B1,K19,K30")
    ->Args({15, 0})->Args({15, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
