// Speed of the search: fixed-depth searches with a fresh table each.
#include <benchmark/benchmark.h>

#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/helpers.h"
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
        searchinfo si = makesearchinfo(p);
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

// Thread scaling: the start to 17 plies on 1, 2, 4 and 8 threads. The wall
// time is the time to the depth; nodes/s counts every thread's nodes, and
// calling share the calling thread's (its count against one thread's is the
// time to the depth as a busy machine does not blur it).
void BM_SearchThreads(benchmark::State& state) {
    const position p = startposition();
    initsearch(size_t{1} << 22);
    setsearchthreads(static_cast<int>(state.range(0)));
    uint64_t nodes = 0, calling = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetsearch();
        searchinfo si = makesearchinfo(p);
        state.ResumeTiming();
        move best{};
        benchmark::DoNotOptimize(fixeddepthsearch(&si, p, 17, best));
        nodes += si.nodes + helpernodes();
        calling += si.nodes;
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["calling"] = benchmark::Counter(static_cast<double>(calling), benchmark::Counter::kAvgIterations);
    endhelpers(true);
    setsearchthreads(1);
    freesearch();
}
BENCHMARK(BM_SearchThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
