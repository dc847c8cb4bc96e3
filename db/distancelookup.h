// The distance to conversion of a position from the distance files
// (distance.h): for a won position the moves its side makes before the one
// that converts, for a lost one those the opponent makes.
#pragma once

#include "board/position.h"
#include "db/databasestate.h"

namespace vorn {

// Results besides a distance 0..MAXDISTANCE.
constexpr int DTC_UNKNOWN = -1;    // no distance file for it, a failed read, or a capture to make
constexpr int DTC_NOTCACHED = -2;  // cacheonly, and its block is not in memory
constexpr int DTC_NONE = -3;       // a draw: no distance

// Whether distance files are in use.
inline bool dbhasdistances() { return database.distances.present; }

// The distance of a position without a capture to make for its side to
// move, with a piece on each side. With cacheonly set, a block not already
// in memory gives DTC_NOTCACHED instead of being read.
int dbdistance(const position& p, int cacheonly);

// The same for any position whose value (for the side to move) is given:
// a capture to make is resolved through the captures (a won position that
// must capture converts at once; a lost one takes its slowest capture), a
// side without pieces has lost at distance 0.
int dbresolveddistance(const position& p, int value);

}  // namespace vorn

namespace vorn {

// A database win scores this much less for each move before its
// conversion, so that the search prefers the line that converts.
constexpr int DISTANCEWEIGHT = 2;

// What the distance of a won or lost position without a capture to make
// takes off the win's value: 0 without distance files or a distance.
inline int dbdistancecost(const position& p, int cacheonly) {
    if (!database.distances.present) return 0;
    const int d = dbdistance(p, cacheonly);
    return d > 0 ? DISTANCEWEIGHT * d : 0;
}

}  // namespace vorn
