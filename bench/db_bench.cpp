// Speed of the endgame databases: lookups from memory in a set of all the
// positions of two to four pieces (values of our own, in the real byte code:
// long runs with a stretch of changing values now and then), and the node
// rate of endgame searches with and without that set.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "db/databases.h"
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

void BM_LookupFromMemory(benchmark::State& state) {
    if (!loadset(state)) return;
    // Random positions of four pieces, in either colour.
    std::mt19937 random(20261222);
    std::vector<position> positions;
    const auto& four = theset().files[2];
    while (positions.size() < 65536) {
        const testing::testslice& s = four[random() % four.size()];
        position p{};
        if (!positionfromindex(s.key, static_cast<uint32_t>(random() % slicesize(s.key)), p)) continue;
        positions.push_back(random() % 2 == 0 ? p : mirrored(p));
    }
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
