// Speed of perft, the capture test and the two generators.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/perft.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

void BM_PerftStart(benchmark::State& state) {
    uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = perft(startposition(), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(leaves);
    }
    // Each pass overwrites leaves, so it ends as the count of one iteration; the flag multiplies
    // it by the number of iterations before dividing by the time.
    state.counters["leaves/s"] =
        benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftStart)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

// A fixed set of positions from random games: men only at first, kings later.
const std::vector<position>& positionset() {
    // Built on the first call and shared by the benchmarks below, which fetch it before their
    // timed loops so that playing the games is not measured.
    static const std::vector<position> positions = testing::randomgamepositions(20, 12345);
    return positions;
}

// Time per call, over the whole set: items are calls.
void BM_HasCapture(benchmark::State& state) {
    const std::vector<position>& set = positionset();
    for (auto _ : state) {
        int n = 0;
        // hascapture gives 0 or 1, so n ends as the number of positions with a capture.
        for (const position& p : set) n += hascapture(p);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_HasCapture);

void BM_GenerateCaptures(benchmark::State& state) {
    const std::vector<position>& set = positionset();
    // One list serves every call: each writes again from slot 0, and only the count is used.
    movelist list;
    for (auto _ : state) {
        int n = 0;
        for (const position& p : set) n += generatecaptures(p, list, NOHASHMOVE);
        benchmark::DoNotOptimize(n);
        // DoNotOptimize covers only n; this makes the moves written to the list count as observed
        // too.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_GenerateCaptures);

void BM_GenerateMoves(benchmark::State& state) {
    const std::vector<position>& set = positionset();
    movelist list;
    const historytable history{};
    for (auto _ : state) {
        int n = 0;
        // Runs even on positions where a capture is compulsory, which a real caller would settle
        // with generatecaptures first.
        for (const position& p : set) n += generatemoves(&history, p, list, NOHASHMOVE, 0);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_GenerateMoves);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
