// The one iterative deepening of the engine (the driver, the fixed-depth
// search, analyze) and the one MTD(f) sequence of null-window probes (the
// root search and bookgen). The callers keep their own stopping rules and
// texts; the loops are here.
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

// Iterative deepening from firstplies: each iteration searches the root list
// to its depth, with the all-scores search or with MTD(f) from the previous
// iteration's value, and clears the leaf counters and names the iteration in
// si first. The best move goes to best. Returns the last iteration's value
// as the rule left it.
int deepen(searchinfo* si, const position& p, movelist& root, int firstplies, bool allscores, move& best,
           iterationrule rule, void* context);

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
