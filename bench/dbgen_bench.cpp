// Speed of the database generator: solving the materials of 2 to 4 pieces
// on one and on four threads (positions a second), and the byte code of a
// large slice.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "db/generate/encoder.h"
#include "db/generate/solver.h"

namespace vorn::dbgen {
namespace {

void BM_DbgenSolveUpToFourPieces(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    uint64_t positions = 0;
    for (auto _ : state) {
        valuestore store;
        positions = 0;
        for (const material& m : materialsupto(4, 3)) {
            std::string problem;
            solvematerial(store, m, threads, nullptr, problem);
            positions += materialindices(m);
        }
        benchmark::DoNotOptimize(store.slices[0]);
    }
    state.counters["positions/s"] =
        benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["positions/s/thread"] = benchmark::Counter(
        static_cast<double>(positions) / threads, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DbgenSolveUpToFourPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DbgenEncode(benchmark::State& state) {
    // Stretches of one value and of mixed values, with free digits among them.
    std::vector<uint8_t> digits(1 << 20);
    uint32_t x = 12345;
    for (size_t i = 0; i < digits.size(); ++i) {
        x = x * 1103515245u + 12345u;
        const bool mixed = (i >> 9) % 3 == 0;
        digits[i] = static_cast<uint8_t>(mixed ? (x >> 16) % 4 : ((x >> 16) % 7 == 0 ? FREEDIGIT : (i >> 11) % 3));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> code;
        encodedigits(digits, code);
        bytes = code.size();
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(digits.size()));
}
BENCHMARK(BM_DbgenEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn::dbgen
