// The progress bar.
#include "log/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace vorn {
namespace {

// Counts work from several threads and turns the counts into a line of text on standard error,
// drawn at most once per interval, the closing line aside. add raises an atomic counter and
// returns without the lock while the interval runs; once it is over, one thread draws under the
// lock. skip, setnote and finish share that lock, and draw hands the state to progresstext for
// formatting.
constexpr double TERMINALINTERVAL = 250;  // milliseconds between redraws
constexpr double LOGINTERVAL = 15000;     // between lines when not a terminal
constexpr int BARWIDTH = 30;

}  // namespace

std::string shortduration(double seconds) {
    char text[32];
    if (seconds < 0 || seconds > 1e7) return "?";
    // Rounded before the unit is chosen, so 59.6 becomes 60 and prints as 1m00s, not 60s.
    const long s = static_cast<long>(seconds + 0.5);
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, (s / 60) % 60);
    } else if (s >= 60) {
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lds", s);
    }
    return text;
}

std::string shortcount(double n) {
    char text[32];
    if (n >= 1e9) {
        std::snprintf(text, sizeof text, "%.2fG", n / 1e9);
    } else if (n >= 1e6) {
        std::snprintf(text, sizeof text, "%.1fM", n / 1e6);
    } else if (n >= 1e4) {
        std::snprintf(text, sizeof text, "%.1fk", n / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.0f", n);
    }
    return text;
}

std::string progresstext(const std::string& label, const std::string& unit, uint64_t done, uint64_t total,
                         uint64_t skipped, double seconds, bool last, const std::string& note) {
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    // The min keeps the unsigned difference from wrapping when skipped exceeds done.
    const double worked = static_cast<double>(done - std::min(skipped, done));
    const double rate = seconds > 0 ? worked / seconds : 0;
    // With 1.2M of 2.4M done in 60 s, 600k of them skipped, the rate is 10000/s and 120 s are
    // left; without a rate, -1 prints as "?".
    const double left = rate > 0 ? static_cast<double>(total - std::min(done, total)) / rate : -1;
    std::string bar(BARWIDTH, ' ');
    // Half a cell rounds up; the second bound keeps a done beyond total inside the bar.
    for (int i = 0; i < static_cast<int>(fraction * BARWIDTH + 0.5) && i < BARWIDTH; ++i) bar[i] = '#';
    char text[512];
    std::snprintf(text, sizeof text, "%s [%s] %3.0f%% %s/%s %s, %s/s, %s %s", label.c_str(), bar.c_str(),
                  fraction * 100, shortcount(static_cast<double>(done)).c_str(),
                  shortcount(static_cast<double>(total)).c_str(), unit.c_str(), shortcount(rate).c_str(),
                  last ? shortduration(seconds).c_str() : shortduration(left).c_str(), last ? "in all" : "left");
    return note.empty() ? std::string(text) : std::string(text) + "  " + note;
}

progressbar::progressbar(std::string label, uint64_t total, std::string unit)
    : label_(std::move(label)), unit_(std::move(unit)), total_(total), start_(platform::milliseconds()),
      terminal_(isatty(2) != 0) {}

progressbar::~progressbar() { finish(); }

void progressbar::add(uint64_t amount) {
    done_.fetch_add(amount, std::memory_order_relaxed);
    const double now = platform::milliseconds();
    if (now - lastdraw_ < (terminal_ ? TERMINALINTERVAL : LOGINTERVAL)) return;
    std::lock_guard<std::mutex> hold(lock_);
    // Threads that passed the first test together queue for the lock; the first renews lastdraw_,
    // so the others leave without drawing.
    if (now - lastdraw_ < (terminal_ ? TERMINALINTERVAL : LOGINTERVAL)) return;
    lastdraw_ = now;
    draw(false);
}

void progressbar::skip(uint64_t amount) {
    std::lock_guard<std::mutex> hold(lock_);
    skipped_ += amount;
    done_.fetch_add(amount, std::memory_order_relaxed);
}

void progressbar::setnote(const std::string& note) {
    std::lock_guard<std::mutex> hold(lock_);
    note_ = note;
}

void progressbar::finish() {
    std::lock_guard<std::mutex> hold(lock_);
    // The destructor calls this too, so an earlier finish must not print the closing line twice.
    if (finished_) return;
    finished_ = true;
    draw(true);
}

// The caller holds lock_, which is not recursive and so is not taken here.
void progressbar::draw(bool last) {
    const uint64_t done = done_.load(std::memory_order_relaxed);
    const double seconds = (platform::milliseconds() - start_) / 1000;
    const std::string text = progresstext(label_, unit_, done, total_, skipped_, seconds, last, note_);
    // The trailing spaces wipe up to three characters left by a longer previous line.
    std::fprintf(stderr, "%s%s%s", terminal_ ? "\r" : "", text.c_str(), last || !terminal_ ? "\n" : "   ");
    std::fflush(stderr);
}

}  // namespace vorn
