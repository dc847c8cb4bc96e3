// The time limits of a search: the soft limits the driver's deepening stops
// at, the hard limit at which the node search raises the play-now flag, and
// the limits of an analysis (analyze, bookgen).
#pragma once

#include "search/searchinfo.h"

namespace vorn {

// A move's budget: no new iteration once this share of it is spent, and
// after the shorter share the next iteration goes one ply deeper only.
constexpr double SOFTSTOP = 0.57;
constexpr double SOFTSHORT = 0.38;

// The hard limit of a move, as a multiple of its budget: the host's
// information bits may make it the budget itself or ten times it.
constexpr double HARDFACTOR = 2.5;
constexpr double HARDTENFACTOR = 10;

// An analysis stops at its own iteration boundaries: its hard limit is only
// a safety net, far beyond any time it is given.
constexpr double ANALYSISHARDFACTOR = 40000;
// An analysis in time mode starts no iteration after this share of its time.
constexpr double ANALYSISSTOP = 0.5;

// A budget that is not a number or negative would never end the deepening;
// it counts as no time at all (one iteration).
inline double usablebudget(double seconds) { return seconds >= 0 ? seconds : 0; }

// The hard limit of a move of maxtime seconds under the host's information
// bits (INFO_HARDISMAXTIME, INFO_HARDTENTIMES).
double movehardlimit(double maxtime, int info);

inline double analysishardlimit(double seconds) { return ANALYSISHARDFACTOR * seconds; }

// The search's clock starts now.
void startclock(searchinfo* si);

// Seconds since the search's start time.
double elapsedseconds(const searchinfo* si);

// Whether a search has run past its hard limit (the node search asks every
// NODESPERCHECK nodes).
inline bool pasthardlimit(const searchinfo* si) { return elapsedseconds(si) > si->hardlimit; }

// The driver's soft limits after an iteration that ended `elapsed` seconds
// into a budget of maxtime.
inline bool pastsoftstop(double elapsed, double maxtime) { return elapsed > SOFTSTOP * maxtime; }
inline bool pastsoftshort(double elapsed, double maxtime) { return elapsed > SOFTSHORT * maxtime; }

// An analysis in time mode after an iteration that ended `elapsed` seconds
// into its time.
inline bool pastanalysisstop(double elapsed, double seconds) { return elapsed > ANALYSISSTOP * seconds; }

}  // namespace vorn
