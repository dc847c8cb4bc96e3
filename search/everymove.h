// The search of every root move, for building an opening book: each root
// move's successor refined by null-window probes, iteration by iteration,
// the moves taken best first, each with a value of its own.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/score.h"
#include "search/searchinfo.h"
#include "search/searchlimits.h"

namespace vorn {

// The deepest iteration, in plies.
constexpr int EVERYMOVEDEEPEST = 97;

// A move more than this far below the best so far is not refined further:
// its value stays a bound from above.
constexpr int INFERIORMARGIN = 120;

// How the search of every move ends beyond its limits: with earlybreak, a
// time goal ends once the best value has been 0 for a run of iterations and
// an eighth of the time is spent.
struct everymoverequest {
    searchlimits limits;
    bool earlybreak = true;
};

// What it found: the best value of the last iteration and its depth in
// plies (0 before any).
struct everymoveresult {
    int best = -WINSCORE;
    int plies = 0;
};

// Searches the n root moves of list (the generation order; their ordering
// values are the first values) by iterative deepening over odd depths from
// 1; values[i] receives the i-th move's value for the side to move. si is
// the root's record, its game history only the root's. Progress and each
// iteration's status line go to the console; si's status record and text
// are the last iteration's.
everymoveresult everymovesearch(searchinfo* si, const position& p, const movelist& list, int n, int32_t* values,
                                const everymoverequest& request);

}  // namespace vorn
