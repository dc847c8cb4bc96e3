// The progress bar of the long jobs (database generation, book building)
// on standard error: done and total, rate and time left. On a terminal it
// is redrawn in place a few times a second; otherwise a line is written now
// and then.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vorn {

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
    // A few words after the time left ("best line, last 5.0 s"), shown from
    // the next redraw on.
    void setnote(const std::string& note);
    // The closing line.
    void finish();

private:
    void draw(bool last);

    std::string label_;
    std::string unit_;
    std::string note_;
    uint64_t total_;
    std::atomic<uint64_t> done_{0};
    uint64_t skipped_ = 0;
    double start_;
    double lastdraw_ = -1e9;
    bool terminal_;
    bool finished_ = false;
    std::mutex lock_;
};

// What the bar shows after `seconds` of work, without the carriage return
// or line end around it: "db5 [###   ]  50% 1.2M/2.4M positions, 20.0k/s,
// 1m00s left" (the time in all instead of the time left on the closing
// line), then two spaces and the note when there is one. Of the done ones,
// `skipped` were done before and do not count in the rate.
std::string progresstext(const std::string& label, const std::string& unit, uint64_t done, uint64_t total,
                         uint64_t skipped, double seconds, bool last, const std::string& note = "");

// A count in a short form: 1234 -> "1234", 12345678 -> "12.3M".
std::string shortcount(double n);

// A time in a short form: "42s", "3m05s", "2h10m"; "?" when unknown.
std::string shortduration(double seconds);

}  // namespace vorn
