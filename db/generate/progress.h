// A progress bar for long work on standard error: done and total, rate and
// time left. On a terminal it is redrawn in place a few times a second;
// otherwise a line is written now and then.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vorn::dbgen {

class progressbar {
public:
    // label names the work ("db5"), unit what is counted ("positions").
    progressbar(std::string label, uint64_t total, std::string unit);
    ~progressbar();
    progressbar(const progressbar&) = delete;
    progressbar& operator=(const progressbar&) = delete;

    // Counts work done (from any thread) and redraws when it is time.
    void add(uint64_t amount);
    // Counts work that was already done (resumed), without taking it into
    // the rate.
    void skip(uint64_t amount);
    // The closing line.
    void finish();

private:
    void draw(bool last);

    std::string label_;
    std::string unit_;
    uint64_t total_;
    std::atomic<uint64_t> done_{0};
    uint64_t skipped_ = 0;
    double start_;
    double lastdraw_ = -1e9;
    bool terminal_;
    bool finished_ = false;
    std::mutex lock_;
};

// A count in a short form: 1234 -> "1234", 12345678 -> "12.3M".
std::string shortcount(double n);

}  // namespace vorn::dbgen
