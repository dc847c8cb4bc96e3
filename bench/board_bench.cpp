// Speed of perft and the generators.
#include <benchmark/benchmark.h>

#include "board/perft.h"

namespace vorn {
namespace {

void BM_PerftStart(benchmark::State& state) {
    uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = perft(startposition(), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftStart)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
