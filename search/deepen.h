// The one iterative deepening of the engine (the driver, the fixed-depth
// search, the analysis and the book generator's search of every root move)
// and the one MTD(f) sequence of null-window probes (the root search and
// the book generator). The callers hand in their stopping rules; the loops
// are here.
#pragma once

#include "board/position.h"
#include "search/score.h"
#include "search/searchinfo.h"

namespace vorn {

// No iteration is this deep or deeper (the search plies end at MAXPLY).
constexpr int ITERATIONLIMIT = 99;

// What an iteration leaves for the caller's rule: its depth in plies and its
// value, which the rule may rewrite (the value deepen returns).
struct iterationresult {
    int plies;
    int value;
};

// The caller's rule after each iteration: the plies of the next one, or 0
// to stop.
using iterationrule = int (*)(void* context, searchinfo* si, iterationresult& done);

// The search of one iteration at depth (quarter plies) from the previous
// iteration's value (0 before the first): its value, the best move to best.
using iterationsearch = int (*)(void* context, searchinfo* si, const position& p, movelist& root, int depth,
                                int estimate, move& best);

// The two root searches of the driver: MTD(f) from the estimate, and the
// all-scores search (every root move on its own; the value is 1).
int mtditeration(void* context, searchinfo* si, const position& p, movelist& root, int depth, int estimate,
                 move& best);
int allscoresiteration(void* context, searchinfo* si, const position& p, movelist& root, int depth, int estimate,
                       move& best);

// How a caller deepens: the search of each iteration and the rule after it,
// both handed the context.
struct deepening {
    iterationsearch search = mtditeration;
    iterationrule rule = nullptr;
    void* context = nullptr;
};

// Iterative deepening from firstplies: each iteration searches the root list
// to its depth, and clears the leaf counters and names the iteration in si
// first. The best move goes to best. Returns the last iteration's value as
// the rule left it.
int deepen(searchinfo* si, const position& p, movelist& root, int firstplies, move& best, const deepening& how);

// One null-window probe of the MTD(f) sequence: the bound it tested (the
// probe's window is beta - 1, beta), its value and the bounds after it.
struct mtdprobe {
    int beta;
    int value;
    int lower;
    int upper;
};

// Told after each probe; false ends the sequence early.
using probehook = bool (*)(void* context, searchinfo* si, const mtdprobe& probe);

// MTD(f): null-window first-level probes from the estimate until the bounds
// meet (or the hook ends it). Returns the last probe's value.
int mtdsequence(searchinfo* si, const position& p, movelist& list, int estimate, int depth, move& best,
                probehook hook, void* context);

}  // namespace vorn
