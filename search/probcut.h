// The selective search's cut-off test by a shallower search: a quiet node
// whose static value lies far above the bound searches its first moves
// PROBCUTREDUCTION shallower against the bound raised by PROBCUTMARGIN; a
// move that still beats the raised bound cuts the node. Where the shallow
// search ends that far above the bound, the full-depth one nearly always
// ends above it too, and the shallow one costs a fraction of its nodes.
#pragma once

#include "search/score.h"

namespace vorn {

// Nodes of at least this many quarter plies left try the test.
constexpr int PROBCUTMINDEPTH = 24;
// The test's search is this many quarter plies shallower.
constexpr int PROBCUTREDUCTION = 16;
// How far above the bound the test's search must end.
constexpr int PROBCUTMARGIN = 10;
// The test tries at most this many moves, best ordered first.
constexpr int PROBCUTMOVES = 1;
// Bounds beyond this are near the database and win scores: no test there.
constexpr int PROBCUTMAXBOUND = 1000;

// Whether a node tries the test: deep enough, quiet (no capture pending
// for either side), off the principal variation and the databases, its
// static value (WINSCORE when not computed) above the raised bound.
constexpr bool probcutapplies(int adjusted, int value, int beta, bool capture, bool threat, bool pv, bool dbflag) {
    if (adjusted < PROBCUTMINDEPTH || capture || threat || pv || dbflag) return false;
    if (beta > PROBCUTMAXBOUND || beta < -PROBCUTMAXBOUND) return false;
    return value != WINSCORE && value > beta + PROBCUTMARGIN;
}

// The test at the low side: a quiet node whose static value lies more than
// PROBCUTLOWMARGIN below the bound searches itself PROBCUTREDUCTION
// shallower against the bound lowered by that margin, and fails low at once
// when that search fails low too.
constexpr int PROBCUTLOWMARGIN = 20;

constexpr bool probcutlowapplies(int adjusted, int value, int beta, bool capture, bool threat, bool pv, bool dbflag) {
    if (adjusted < PROBCUTMINDEPTH || capture || threat || pv || dbflag) return false;
    if (beta > PROBCUTMAXBOUND || beta < -PROBCUTMAXBOUND) return false;
    return value != WINSCORE && value < beta - PROBCUTLOWMARGIN;
}

}  // namespace vorn
