// The time limits of a search.
#include "search/timeman.h"

#include "platform/platform.h"
#include "search/driver.h"

namespace vorn {

// Sets a move's hard limit and measures elapsed time, turning the clock's milliseconds into the
// seconds the limits use.
double movehardlimit(double maxtime, int info) {
    double hard = HARDFACTOR * maxtime;
    if (info & INFO_HARDISMAXTIME) hard = maxtime;
    // Tested last, so this bit wins when both are set.
    if (info & INFO_HARDTENTIMES) hard = HARDTENFACTOR * maxtime;
    return hard;
}

void startclock(searchinfo* si) { si->starttime = platform::milliseconds(); }

double elapsedseconds(const searchinfo* si) { return (platform::milliseconds() - si->starttime) / 1000.0; }

}  // namespace vorn
