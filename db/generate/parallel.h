// Work spread over threads: a range cut into chunks that the threads take in
// turn, the calling thread among them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace vorn::dbgen {

// Runs work(begin, end, worker) for consecutive chunks of [0, count), each
// at most `chunk` long, on up to `threads` threads; worker is 0..threads-1.
// Returns when all chunks are done.
template <typename function>
void parallelchunks(int threads, uint64_t count, uint64_t chunk, function work) {
    if (count == 0) return;
    chunk = std::max<uint64_t>(chunk, 1);
    const uint64_t chunks = (count + chunk - 1) / chunk;
    const int used = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(threads, 1)), chunks));
    std::atomic<uint64_t> next{0};
    auto run = [&](int worker) {
        for (;;) {
            const uint64_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) return;
            work(c * chunk, std::min(count, (c + 1) * chunk), worker);
        }
    };
    if (used == 1) {
        run(0);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(used - 1));
    for (int w = 1; w < used; ++w) pool.emplace_back(run, w);
    run(0);
    for (std::thread& t : pool) t.join();
}

}  // namespace vorn::dbgen
