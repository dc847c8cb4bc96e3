// Work split over threads in fixed chunks: what each chunk computes depends
// on the chunk alone, never on how many threads there are, so that a
// trainer run gives the same table on any machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vorn::learned {

// Calls work(k) for every k in [0, count) on up to `threads` threads, each
// taking the next k as it finishes one; returns when all are done.
inline void parallelfor(size_t count, int threads, const std::function<void(size_t)>& work) {
    const size_t used = std::min<size_t>(count, static_cast<size_t>(std::max(threads, 1)));
    if (used <= 1) {
        for (size_t k = 0; k < count; ++k) work(k);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    pool.reserve(used);
    for (size_t t = 0; t < used; ++t) {
        pool.emplace_back([&] {
            for (size_t k = next++; k < count; k = next++) work(k);
        });
    }
    for (std::thread& t : pool) t.join();
}

// The sum of part(first, last) over chunks of `chunk` items of [0, count),
// added in chunk order.
inline double parallelsum(size_t count, size_t chunk, int threads,
                          const std::function<double(size_t, size_t)>& part) {
    const size_t chunks = (count + chunk - 1) / chunk;
    std::vector<double> sums(chunks, 0.0);
    parallelfor(chunks, threads, [&](size_t k) { sums[k] = part(k * chunk, std::min(count, (k + 1) * chunk)); });
    double sum = 0;
    for (const double s : sums) sum += s;
    return sum;
}

}  // namespace vorn::learned
