// Speed of the search: fixed-depth searches with a fresh table each.
#include <benchmark/benchmark.h>

#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn {
namespace {

void BM_SearchFixedDepth(benchmark::State& state, const char* fen) {
    position p{};
    std::string error;
    if (!parsepositiontext(fen, p, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    initsearch(size_t{1} << 20);
    uint64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetsearch();
        searchinfo si{};
        si.gamehistory = engine.gamehistory;
        state.ResumeTiming();
        move best{};
        benchmark::DoNotOptimize(fixeddepthsearch(&si, p, static_cast<int>(state.range(0)), best));
        nodes += si.nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    freesearch();
}
BENCHMARK_CAPTURE(BM_SearchFixedDepth, start, "B:W21-32:B1-12")->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFixedDepth, middlegame, "B:W20,22,23,25,26,28,29,30:B1,4,6,7,9,11,12,14")
    ->Arg(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFixedDepth, kings, "W:W22,25,K7,K13:B1,5,K19,K30")->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
